/*
 * Loads a whole ELF64 file into memory and answers questions about its linkage by walking the
 * section table. read_elf checks the header and the extent of that table first and leaves a
 * message in error when a check fails; the queries do not look at error, so a caller tests it
 * before asking. A query finds its section by type or name and, where it needs names, follows
 * sh_link to the string table that goes with it. Pointers returned by the helpers point into bytes
 * and hold only while that buffer is unchanged.
 */
#include "elf_image.h"

#include <elf.h>
#include <string.h>

#include <fstream>
#include <iterator>

namespace {

const Elf64_Ehdr *header(const elf_image &image)
{
	return reinterpret_cast<const Elf64_Ehdr *>(image.bytes.data());
}

const Elf64_Shdr *sections(const elf_image &image)
{
	// e_shoff counts bytes from the start of the file, so it is added before the cast to a section
	// header pointer.
	return reinterpret_cast<const Elf64_Shdr *>(image.bytes.data() + header(image)->e_shoff);
}

unsigned section_count(const elf_image &image)
{
	return header(image)->e_shnum;
}

std::string section_name(const elf_image &image, const Elf64_Shdr &section)
{
	// sh_name is an offset into one shared string section, whose index the file header keeps in
	// e_shstrndx.
	const Elf64_Shdr &names = sections(image)[header(image)->e_shstrndx];
	return reinterpret_cast<const char *>(image.bytes.data() + names.sh_offset + section.sh_name);
}

const Elf64_Shdr *find_section(const elf_image &image, const std::string &name)
{
	for (unsigned i = 0; i < section_count(image); i++)
		if (section_name(image, sections(image)[i]) == name)
			return &sections(image)[i];
	return nullptr;
}

// Returns the first section of the type, or null when there is none.
const Elf64_Shdr *find_section_of_type(const elf_image &image, Elf64_Word type)
{
	for (unsigned i = 0; i < section_count(image); i++)
		if (sections(image)[i].sh_type == type)
			return &sections(image)[i];
	return nullptr;
}

template <typename T> const T *entries(const elf_image &image, const Elf64_Shdr &section)
{
	return reinterpret_cast<const T *>(image.bytes.data() + section.sh_offset);
}

const char *string_at(const elf_image &image, const Elf64_Shdr &strings, size_t offset)
{
	return reinterpret_cast<const char *>(image.bytes.data() + strings.sh_offset + offset);
}

// The function symbol at `address`, from the full symbol table when there
// is one, else the dynamic one; the address in hex when none matches.
std::string symbol_at(const elf_image &image, uint64_t address)
{
	// A full table without a match also falls through to the dynamic one.
	for (Elf64_Word type : {SHT_SYMTAB, SHT_DYNSYM}) {
		const Elf64_Shdr *table = find_section_of_type(image, type);
		if (table == nullptr)
			continue;
		// For a symbol table, sh_link is the index of the section holding its names.
		const Elf64_Shdr &strings = sections(image)[table->sh_link];
		const Elf64_Sym *symbols = entries<Elf64_Sym>(image, *table);
		for (size_t i = 0; i < table->sh_size / sizeof(Elf64_Sym); i++)
			if (ELF64_ST_TYPE(symbols[i].st_info) == STT_FUNC && symbols[i].st_value == address &&
			    symbols[i].st_shndx != SHN_UNDEF)
				return string_at(image, strings, symbols[i].st_name);
	}
	char text[32];
	snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(address));
	return text;
}

// The pointer stored at `address` once loaded: in a position-independent
// file a relative relocation supplies it, else the file holds it.
uint64_t pointer_at(const elf_image &image, const Elf64_Shdr &section, uint64_t address)
{
	for (unsigned i = 0; i < section_count(image); i++) {
		const Elf64_Shdr &relocations = sections(image)[i];
		if (relocations.sh_type != SHT_RELA)
			continue;
		const Elf64_Rela *rela = entries<Elf64_Rela>(image, relocations);
		// The addend is the target's address relative to a load base of zero, the same scale as
		// st_value, so symbol_at can compare the two directly.
		for (size_t k = 0; k < relocations.sh_size / sizeof(Elf64_Rela); k++)
			if (rela[k].r_offset == address && ELF64_R_TYPE(rela[k].r_info) == R_X86_64_RELATIVE)
				return static_cast<uint64_t>(rela[k].r_addend);
	}
	uint64_t value;
	// The address becomes a file offset through its distance from the section's start: with
	// sh_addr 0x3db8 and sh_offset 0x2db8, address 0x3dc0 is read at 0x2dc0. memcpy avoids an
	// unaligned read from the byte buffer.
	memcpy(&value, image.bytes.data() + section.sh_offset + (address - section.sh_addr),
	       sizeof value);
	return value;
}

} // namespace

elf_image read_elf(const std::string &path)
{
	elf_image image;
	image.path = path;
	std::ifstream file(path, std::ios::binary);
	if (!file) {
		image.error = "cannot open " + path;
		return image;
	}
	image.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
	// The size comes first, because the other two tests and header() read bytes that a shorter
	// file does not have.
	if (image.bytes.size() < sizeof(Elf64_Ehdr) || memcmp(image.bytes.data(), ELFMAG, SELFMAG) != 0 ||
	    image.bytes[EI_CLASS] != ELFCLASS64) {
		image.error = path + " is not an ELF64 file";
		return image;
	}
	const Elf64_Ehdr *h = header(image);
	// The table must end within the file: 30 headers of 64 bytes at offset 14000 need at least
	// 15920 bytes.
	if (h->e_shoff == 0 || h->e_shoff + h->e_shnum * sizeof(Elf64_Shdr) > image.bytes.size())
		image.error = path + " has no section table";
	else if (h->e_machine != EM_X86_64)
		image.error = path + " is not an x86-64 file; only those are read here";
	return image;
}

std::set<std::string> elf_image::imports() const
{
	std::set<std::string> names;
	const Elf64_Shdr *table = find_section_of_type(*this, SHT_DYNSYM);
	if (table == nullptr)
		return names;
	const Elf64_Shdr &strings = sections(*this)[table->sh_link];
	const Elf64_Sym *symbols = entries<Elf64_Sym>(*this, *table);
	// Entry 0 is the reserved null symbol, so the walk starts at 1.
	for (size_t i = 1; i < table->sh_size / sizeof(Elf64_Sym); i++)
		if (symbols[i].st_shndx == SHN_UNDEF && symbols[i].st_name != 0)
			names.insert(string_at(*this, strings, symbols[i].st_name));
	return names;
}

// The string values of the dynamic section's entries with the given tag.
static std::vector<std::string> dynamic_strings(const elf_image &image, int64_t tag)
{
	std::vector<std::string> values;
	const Elf64_Shdr *dynamic = find_section_of_type(image, SHT_DYNAMIC);
	if (dynamic == nullptr)
		return values;
	const Elf64_Shdr &strings = sections(image)[dynamic->sh_link];
	const Elf64_Dyn *entry = entries<Elf64_Dyn>(image, *dynamic);
	// DT_NULL ends the list even when the section has room for more entries after it.
	for (size_t i = 0; i < dynamic->sh_size / sizeof(Elf64_Dyn) && entry[i].d_tag != DT_NULL; i++)
		if (entry[i].d_tag == tag)
			values.push_back(string_at(image, strings, entry[i].d_un.d_val));
	return values;
}

std::vector<std::string> elf_image::needed() const
{
	return dynamic_strings(*this, DT_NEEDED);
}

std::vector<std::string> elf_image::search_paths() const
{
	std::vector<std::string> paths;
	// DT_RPATH entries come first in the result, then those of DT_RUNPATH.
	for (int64_t tag : {DT_RPATH, DT_RUNPATH}) {
		for (const std::string &list : dynamic_strings(*this, tag)) {
			size_t start = 0;
			for (;;) {
				size_t end = list.find(':', start);
				// Empty pieces are kept: "/a::/b" gives "/a", "" and "/b". For the last piece end
				// is npos, which as a length takes the rest of the string.
				paths.push_back(list.substr(start, end == std::string::npos ? end : end - start));
				if (end == std::string::npos)
					break;
				start = end + 1;
			}
		}
	}
	return paths;
}

std::vector<std::string> elf_image::load_and_exit_hooks() const
{
	std::vector<std::string> hooks;
	for (const char *name : {".preinit_array", ".init_array", ".fini_array", ".ctors", ".dtors"}) {
		const Elf64_Shdr *section = find_section(*this, name);
		// A SHT_NOBITS section occupies no space in the file, so there are no pointers to read.
		if (section == nullptr || section->sh_type == SHT_NOBITS)
			continue;
		// Each slot is one 8-byte pointer; a shorter remainder at the end is not read.
		for (uint64_t at = 0; at + 8 <= section->sh_size; at += 8) {
			uint64_t target = pointer_at(*this, *section, section->sh_addr + at);
			// .ctors and .dtors start and end with 0 and -1 markers.
			if (target == 0 || target == ~uint64_t(0))
				continue;
			hooks.push_back(std::string(name) + ":" + symbol_at(*this, target));
		}
	}
	return hooks;
}
