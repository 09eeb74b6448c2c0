/* Recursive Fibonacci: every call calls itself twice. */
#include <stdint.h>
#include <stdio.h>

#define N 36

static int64_t fib(int64_t n) {
  if (n <= 2)
    return 1;
  else
    return fib(n - 1) + fib(n - 2);
}

int main(void) {
  printf("Fibonacci(%d) = %lld\n", N, (long long)fib(N));
  return 0;
}
