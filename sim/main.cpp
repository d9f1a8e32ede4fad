// vexo-sim: boots the demo board on the host platform. This first cut only starts and exits.
#include <cstdio>

int main() {
  std::puts("vexo-sim: host platform not built yet");
  return 0;
}
