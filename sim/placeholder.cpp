// vexo-sim built before the host platform exists: says so and exits.
#include <cstdio>

int main() {
  std::puts("vexo-sim: host platform not built yet");
  return 0;
}
