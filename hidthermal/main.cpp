#include "hid_run.h"
#include "output.h"

/* Exit 0 whatever was read: the line says it. Only a line that could not
 * be written is a failure. */
int main()
{
	hid_run(stdout);
	return output_finish("hidthermal", "the report line");
}
