# Two-dimensional arrays: the product of two N x N matrices, then prefix sums
# over the result, first along the rows and then down the columns.
# Row and column 0 are unused so the indexes match the 1-based original.
import sys

N = 300


def main():
    a = [[0] * (N + 1) for _ in range(N + 1)]
    b = [[0] * (N + 1) for _ in range(N + 1)]
    c = [[0] * (N + 1) for _ in range(N + 1)]
    for i in range(1, N + 1):
        for k in range(1, N + 1):
            a[i][k] = (i * k + 7) % 100
            b[i][k] = (i + 3 * k) % 50
    for i in range(1, N + 1):
        for k in range(1, N + 1):
            s = 0
            for l in range(1, N + 1):
                s = s + a[i][l] * b[l][k]
            c[i][k] = s
    trace = 0
    for i in range(1, N + 1):
        trace = trace + c[i][i]
    for i in range(1, N + 1):
        for k in range(2, N + 1):
            c[i][k] = c[i][k] + c[i][k - 1]
    for i in range(2, N + 1):
        for k in range(1, N + 1):
            c[i][k] = c[i][k] + c[i - 1][k]
    out = sys.stdout
    out.write(f"Ίχνος γινομένου: {trace}\n")
    out.write(f"Άθροισμα στοιχείων: {c[N][N]}\n")
    out.write(f"Πρώτη γραμμή: {c[1][N]}, πρώτη στήλη: {c[N][1]}\n")


sys.stdout.reconfigure(encoding="utf-8")
main()
