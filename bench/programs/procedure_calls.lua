-- Many procedure calls in a loop. The school language copies a procedure's
-- arguments in and writes the changed parameters back when it ends; here
-- the procedures return the parameters' final values instead.
local N = 2400000

local function nextValue(value, step)
  value = (value * 75 + step) % 65537
  return value
end

local function order(a, b)
  if a > b then
    local t = a
    a = b
    b = t
  end
  return a, b
end

local x, y, diffs = 1, 7, 0
for i = 1, N do
  x = nextValue(x, i % 1000)
  y = nextValue(y, x % 100)
  local small, large = x % 1000, y % 1000
  small, large = order(small, large)
  diffs = diffs + large - small
end
print("Χ: " .. x)
print("Ψ: " .. y)
print("Άθροισμα διαφορών: " .. diffs)
