#ifndef TESTS_SUPPORT_CAPTURED_OUTPUT_H
#define TESTS_SUPPORT_CAPTURED_OUTPUT_H

#include <stdio.h>
#include <stdlib.h>

#include <string>

/* A stream whose bytes a test can read back, and can ask how much has been
 * written so far (for checks made from inside a source operation). */
struct captured_output {
	char *data = nullptr;
	size_t size = 0;
	FILE *stream = open_memstream(&data, &size);

	~captured_output()
	{
		if (stream != nullptr)
			fclose(stream);
		free(data);
	}
	size_t written()
	{
		fflush(stream);
		return size;
	}
	std::string text()
	{
		fflush(stream);
		return std::string(data, size);
	}
};

#endif
