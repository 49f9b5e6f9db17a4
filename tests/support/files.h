/* Whole files in and out, for tests that hand files to a program or read
 * what it left. */
#ifndef TESTS_SUPPORT_FILES_H
#define TESTS_SUPPORT_FILES_H

#include <string>

bool write_file(const std::string &path, const std::string &text);
/* The file's bytes; empty when it cannot be read. */
std::string read_file(const std::string &path);

#endif
