/* A planted fault for the reach check: planted_unreached is defined and
 * never called. compare is reached only through its address, which the
 * check must count as a use. */
#include <stdlib.h>

int planted_unreached(int value);

int planted_unreached(int value)
{
	return value + 1;
}

static int compare(const void *a, const void *b)
{
	return *(const int *)a - *(const int *)b;
}

int main(void)
{
	int values[] = {3, 1, 2};
	qsort(values, 3, sizeof values[0], compare);
	return values[0] == 1 ? 0 : 1;
}
