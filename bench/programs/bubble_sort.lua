-- Bubble sort of N cells filled by a Park-Miller generator (x * 16807 % 2147483647).
local N = 5000
local a = {}
local x = 12345
for i = 1, N do
  x = (x * 16807) % 2147483647
  a[i] = x % 1000000
end
local swaps = 0
for i = 2, N do
  for k = N, i, -1 do
    if a[k - 1] > a[k] then
      local t = a[k - 1]
      a[k - 1] = a[k]
      a[k] = t
      swaps = swaps + 1
    end
  end
end
local wrong = 0
local check = a[1]
for i = 2, N do
  if a[i - 1] > a[i] then
    wrong = wrong + 1
  end
  check = check + a[i] * i
end
print("Αντιμεταθέσεις: " .. swaps)
print("Μικρότερο: " .. a[1] .. ", μεγαλύτερο: " .. a[N])
print("Εκτός σειράς: " .. wrong)
print("Άθροισμα ελέγχου: " .. check)
