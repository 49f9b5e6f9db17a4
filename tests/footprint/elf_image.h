// A read-only view of an ELF64 executable or shared object: just what the
// linkage checks ask of it.
#ifndef FOOTPRINT_ELF_IMAGE_H
#define FOOTPRINT_ELF_IMAGE_H

#include <set>
#include <string>
#include <vector>

struct elf_image {
	std::string path;
	std::string error; // empty when the file was read as ELF64
	std::vector<unsigned char> bytes;

	// Undefined symbols of the dynamic symbol table: what the object
	// imports from shared libraries.
	std::set<std::string> imports() const;
	// The DT_NEEDED entries, in order.
	std::vector<std::string> needed() const;
	// The directories of DT_RPATH and DT_RUNPATH, one entry each; an empty
	// entry stands for the current directory.
	std::vector<std::string> search_paths() const;
	// The functions called at load or exit through .preinit_array,
	// .init_array and .fini_array (and the old .ctors/.dtors), by symbol
	// name, each prefixed with its section: ".init_array:frame_dummy".
	std::vector<std::string> load_and_exit_hooks() const;
};

elf_image read_elf(const std::string &path);

#endif
