# Bubble sort of N cells filled by a Park-Miller generator (x * 16807 % 2147483647).
# Cell 0 is unused so the indexes match the 1-based original.
import sys

N = 5000


def main():
    a = [0] * (N + 1)
    x = 12345
    for i in range(1, N + 1):
        x = (x * 16807) % 2147483647
        a[i] = x % 1000000
    swaps = 0
    for i in range(2, N + 1):
        for k in range(N, i - 1, -1):
            if a[k - 1] > a[k]:
                t = a[k - 1]
                a[k - 1] = a[k]
                a[k] = t
                swaps = swaps + 1
    wrong = 0
    check = a[1]
    for i in range(2, N + 1):
        if a[i - 1] > a[i]:
            wrong = wrong + 1
        check = check + a[i] * i
    out = sys.stdout
    out.write(f"Αντιμεταθέσεις: {swaps}\n")
    out.write(f"Μικρότερο: {a[1]}, μεγαλύτερο: {a[N]}\n")
    out.write(f"Εκτός σειράς: {wrong}\n")
    out.write(f"Άθροισμα ελέγχου: {check}\n")


sys.stdout.reconfigure(encoding="utf-8")
main()
