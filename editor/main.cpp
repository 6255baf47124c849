#include <cstdio>
int main() { std::puts("Mapwright"); return 0; }
