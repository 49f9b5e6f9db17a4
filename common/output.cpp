#include "output.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

/* The reason standard output could not be written, or nullptr. The last
 * flush gives its own reason; an earlier write's is gone by now. */
static const char *output_failure(void)
{
	errno = 0;
	bool flushed = fflush(stdout) != EOF;
	if (flushed && !ferror(stdout))
		return nullptr;
	if (!flushed && errno != 0)
		return strerror(errno);
	return "an earlier write failed, for a reason no longer known";
}

int output_finish(const char *program, const char *what)
{
	const char *failure = output_failure();
	if (failure == nullptr)
		return 0;
	fprintf(stderr, "%s: cannot write %s to standard output: %s\n", program, what, failure);
	return 1;
}
