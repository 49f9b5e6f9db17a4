/*
 * Reads and writes whole files through stdio in binary mode, so the bytes pass unchanged.
 */
#include "files.h"

#include <stdio.h>

bool write_file(const std::string &path, const std::string &text)
{
	FILE *f = fopen(path.c_str(), "wb");
	if (f == nullptr)
		return false;
	bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
	// fclose comes first so that the stream is closed even after a short write; its own failure,
	// as when the last flush fails, also counts.
	return fclose(f) == 0 && ok;
}

std::string read_file(const std::string &path)
{
	std::string text;
	FILE *f = fopen(path.c_str(), "rb");
	if (f == nullptr)
		return text;
	char buf[65536];
	size_t n;
	while ((n = fread(buf, 1, sizeof buf, f)) > 0)
		text.append(buf, n);
	fclose(f);
	return text;
}
