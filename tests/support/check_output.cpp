/* check_output hid|smc < file: exits 0 when the file is exactly one valid
 * report line of that program, 1 with the reason on stderr when it is not,
 * 2 on a usage error. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "output_grammar.h"

int main(int argc, char **argv)
{
	if (argc != 2 || (strcmp(argv[1], "hid") != 0 && strcmp(argv[1], "smc") != 0)) {
		fputs("usage: check_output hid|smc < output\n", stderr);
		return 2;
	}

	std::string text;
	char buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof buf, stdin)) > 0)
		text.append(buf, n);
	if (ferror(stdin)) {
		perror("check_output: reading stdin");
		return 2;
	}

	const char *err = strcmp(argv[1], "hid") == 0
	                          ? parse_hid_output(text.data(), text.size(), nullptr)
	                          : parse_smc_output(text.data(), text.size(), nullptr);
	if (err != nullptr) {
		fprintf(stderr, "check_output %s: %s\n", argv[1], err);
		return 1;
	}
	return 0;
}
