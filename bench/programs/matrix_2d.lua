-- Two-dimensional arrays: the product of two N x N matrices, then prefix sums
-- over the result, first along the rows and then down the columns.
local N = 300

local function matrix()
  local m = {}
  for i = 1, N do
    m[i] = {}
  end
  return m
end

local a, b, c = matrix(), matrix(), matrix()
for i = 1, N do
  for k = 1, N do
    a[i][k] = (i * k + 7) % 100
    b[i][k] = (i + 3 * k) % 50
  end
end
for i = 1, N do
  for k = 1, N do
    local s = 0
    for l = 1, N do
      s = s + a[i][l] * b[l][k]
    end
    c[i][k] = s
  end
end
local trace = 0
for i = 1, N do
  trace = trace + c[i][i]
end
for i = 1, N do
  for k = 2, N do
    c[i][k] = c[i][k] + c[i][k - 1]
  end
end
for i = 2, N do
  for k = 1, N do
    c[i][k] = c[i][k] + c[i - 1][k]
  end
end
print("Ίχνος γινομένου: " .. trace)
print("Άθροισμα στοιχείων: " .. c[N][N])
print("Πρώτη γραμμή: " .. c[1][N] .. ", πρώτη στήλη: " .. c[N][1])
