-- Integer loops with // and %: digit sums and Collatz steps for 1..N.
local N = 200000
local digits, total, longest, at = 0, 0, 0, 0
for i = 1, N do
  local m = i
  while m > 0 do
    digits = digits + m % 10
    m = m // 10
  end
  m = i
  local steps = 0
  while m ~= 1 do
    if m % 2 == 0 then
      m = m // 2
    else
      m = 3 * m + 1
    end
    steps = steps + 1
  end
  total = total + steps
  if steps > longest then
    longest = steps
    at = i
  end
end
print("Άθροισμα ψηφίων: " .. digits)
print("Σύνολο βημάτων Collatz: " .. total)
print("Περισσότερα βήματα: " .. longest .. " στο " .. at)
