# Recursive Fibonacci: every call calls itself twice.
import sys

N = 36


def fib(n):
    if n <= 2:
        return 1
    else:
        return fib(n - 1) + fib(n - 2)


sys.stdout.reconfigure(encoding="utf-8")
sys.stdout.write(f"Fibonacci({N}) = {fib(N)}\n")
