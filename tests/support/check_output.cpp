/* check_output hid|smc < file: exits 0 when the file is exactly one valid
 * report line of that program, 1 with the reason on stderr when it is not,
 * 2 on a usage error.
 * check_output --tokens hid|smc: prints the status tokens it accepts from
 * that program, one a line.
 * check_output --keys: prints the GPU keys keythermal reads, in order, one a
 * line. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "gpu_keys.h"
#include "output_grammar.h"

static const char USAGE[] = "usage: check_output hid|smc < output\n"
			    "       check_output --tokens hid|smc\n"
			    "       check_output --keys\n";

static bool is_program(const char *word)
{
	return strcmp(word, "hid") == 0 || strcmp(word, "smc") == 0;
}

static int print_tokens(const char *program)
{
	size_t count;
	const char *const *tokens =
		strcmp(program, "hid") == 0 ? hid_status_tokens(&count) : smc_status_tokens(&count);
	for (size_t i = 0; i < count; i++)
		printf("%s\n", tokens[i]);
	return 0;
}

static int print_keys()
{
	for (const char *key : GPU_KEYS)
		printf("%s\n", key);
	return 0;
}

static int check(const char *program)
{
	std::string text;
	char buf[4096];
	size_t n;
	while ((n = fread(buf, 1, sizeof buf, stdin)) > 0)
		text.append(buf, n);
	if (ferror(stdin)) {
		perror("check_output: reading stdin");
		return 2;
	}

	const char *err = strcmp(program, "hid") == 0
	                          ? parse_hid_output(text.data(), text.size(), nullptr)
	                          : parse_smc_output(text.data(), text.size(), nullptr);
	if (err != nullptr) {
		fprintf(stderr, "check_output %s: %s\n", program, err);
		return 1;
	}
	return 0;
}

int main(int argc, char **argv)
{
	int status;
	if (argc == 2 && is_program(argv[1]))
		status = check(argv[1]);
	else if (argc == 3 && strcmp(argv[1], "--tokens") == 0 && is_program(argv[2]))
		status = print_tokens(argv[2]);
	else if (argc == 2 && strcmp(argv[1], "--keys") == 0)
		status = print_keys();
	else {
		fputs(USAGE, stderr);
		return 2;
	}
	if (fflush(stdout) != 0 || ferror(stdout)) {
		perror("check_output: writing stdout");
		return 2;
	}
	return status;
}
