/* A planted fault for the footprint reader: an inline variable of default
 * visibility, which the toolchain emits as a weak (or GNU unique) definition. */
#include <cstdio>

inline const char planted_token[] = "ok";

int main()
{
	return std::puts(planted_token) < 0;
}
