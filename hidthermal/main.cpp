#include "hid_run.h"

int main()
{
	hid_run(stdout);
	return 0;
}
