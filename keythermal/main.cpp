#include "smc_run.h"

int main()
{
	smc_run(stdout);
	return 0;
}
