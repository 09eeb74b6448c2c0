/* Two-dimensional arrays: the product of two N x N matrices, then prefix sums
   over the result, first along the rows and then down the columns.
   Row and column 0 are unused so the indexes match the 1-based original. */
#include <stdint.h>
#include <stdio.h>

#define N 300

static int64_t a[N + 1][N + 1], b[N + 1][N + 1], c[N + 1][N + 1];

int main(void) {
  for (int i = 1; i <= N; i++) {
    for (int k = 1; k <= N; k++) {
      a[i][k] = (i * k + 7) % 100;
      b[i][k] = (i + 3 * k) % 50;
    }
  }
  for (int i = 1; i <= N; i++) {
    for (int k = 1; k <= N; k++) {
      int64_t s = 0;
      for (int l = 1; l <= N; l++)
        s = s + a[i][l] * b[l][k];
      c[i][k] = s;
    }
  }
  int64_t trace = 0;
  for (int i = 1; i <= N; i++)
    trace = trace + c[i][i];
  for (int i = 1; i <= N; i++)
    for (int k = 2; k <= N; k++)
      c[i][k] = c[i][k] + c[i][k - 1];
  for (int i = 2; i <= N; i++)
    for (int k = 1; k <= N; k++)
      c[i][k] = c[i][k] + c[i - 1][k];
  printf("Ίχνος γινομένου: %lld\n", (long long)trace);
  printf("Άθροισμα στοιχείων: %lld\n", (long long)c[N][N]);
  printf("Πρώτη γραμμή: %lld, πρώτη στήλη: %lld\n", (long long)c[1][N], (long long)c[N][1]);
  return 0;
}
