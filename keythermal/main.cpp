#include "output.h"
#include "smc_run.h"

/* Exit 0 whatever was read: the line says it. Only a line that could not
 * be written is a failure. */
int main()
{
	smc_run(stdout);
	return output_finish("keythermal", "the report line");
}
