-- Recursive Fibonacci: every call calls itself twice.
local N = 36

local function fib(n)
  if n <= 2 then
    return 1
  else
    return fib(n - 1) + fib(n - 2)
  end
end

print("Fibonacci(" .. N .. ") = " .. fib(N))
