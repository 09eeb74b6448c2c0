# Integer loops with // and %: digit sums and Collatz steps for 1..N.
import sys

N = 200000


def main():
    digits = total = longest = at = 0
    for i in range(1, N + 1):
        m = i
        while m > 0:
            digits = digits + m % 10
            m = m // 10
        m = i
        steps = 0
        while m != 1:
            if m % 2 == 0:
                m = m // 2
            else:
                m = 3 * m + 1
            steps = steps + 1
        total = total + steps
        if steps > longest:
            longest = steps
            at = i
    out = sys.stdout
    out.write(f"Άθροισμα ψηφίων: {digits}\n")
    out.write(f"Σύνολο βημάτων Collatz: {total}\n")
    out.write(f"Περισσότερα βήματα: {longest} στο {at}\n")


sys.stdout.reconfigure(encoding="utf-8")
main()
