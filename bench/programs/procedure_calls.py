# Many procedure calls in a loop. The school language copies a procedure's
# arguments in and writes the changed parameters back when it ends; here
# the procedures return the parameters' final values instead.
import sys

N = 2400000


def next_value(value, step):
    value = (value * 75 + step) % 65537
    return value


def order(a, b):
    if a > b:
        t = a
        a = b
        b = t
    return a, b


def main():
    x, y, diffs = 1, 7, 0
    for i in range(1, N + 1):
        x = next_value(x, i % 1000)
        y = next_value(y, x % 100)
        small, large = x % 1000, y % 1000
        small, large = order(small, large)
        diffs = diffs + large - small
    out = sys.stdout
    out.write(f"Χ: {x}\n")
    out.write(f"Ψ: {y}\n")
    out.write(f"Άθροισμα διαφορών: {diffs}\n")


sys.stdout.reconfigure(encoding="utf-8")
main()
