// What each executable brings into a process besides its own code: no C++
// runtime library, loaded directly, through the simulator or through the
// library loaded at run time; no C++ runtime symbol and no heap function
// imported by the programs' own code; no function run at load or exit
// other than the toolchain's start-up files'.
#include <gtest/gtest.h>

#include <string.h>

#include <set>

#include "elf_image.h"
#include "footprint.h"

namespace {

// A C program that does nothing, built by the same toolchain: whatever it
// imports or runs at load and exit comes from the start-up files.
const elf_image &reference()
{
	static const elf_image image = read_elf(CRT_ONLY_PATH);
	return image;
}

bool is_cxx_runtime_library(const std::string &name)
{
	for (const char *runtime : {"libstdc++", "libc++", "libsupc++"})
		if (name.find(runtime) != std::string::npos)
			return true;
	return false;
}

bool is_cxx_runtime_symbol(const std::string &name)
{
	for (const char *prefix : {"_Z", "__cxa_", "__gxx_", "_Unwind_", "__dynamic_cast"})
		if (name.compare(0, strlen(prefix), prefix) == 0)
			return true;
	return false;
}

// Entry points that return heap memory or free it, directly or inside
// another result.
bool is_heap_function(const std::string &name)
{
	static const std::set<std::string> heap = {
		"malloc", "calloc", "realloc", "reallocarray", "free", "memalign", "aligned_alloc",
		"posix_memalign", "valloc", "pvalloc", "strdup", "strndup", "__strdup", "asprintf",
		"vasprintf", "__asprintf_chk", "__vasprintf_chk", "open_memstream", "getline", "getdelim",
		"scandir", "realpath", "tempnam", "get_current_dir_name", "backtrace_symbols", "wcsdup"};
	return heap.count(name) != 0;
}

bool registers_exit_work(const std::string &name)
{
	return name == "atexit" || name == "at_quick_exit" || name == "on_exit" ||
	       name.compare(0, 10, "__cxa_atex") == 0 || name.compare(0, 17, "__cxa_thread_atex") == 0 ||
	       name.compare(0, 11, "__cxa_guard") == 0;
}

// What the executable imports beyond the start-up files' own imports.
std::set<std::string> own_imports(const elf_image &image)
{
	std::set<std::string> own;
	std::set<std::string> toolchain = reference().imports();
	for (const std::string &name : image.imports())
		if (!toolchain.count(name))
			own.insert(name);
	return own;
}

class Linkage : public testing::TestWithParam<program> {
protected:
	void SetUp() override
	{
		if (instrumented_build)
			GTEST_SKIP() << INSTRUMENTED_BUILD_NOTE;
		ASSERT_TRUE(reference().error.empty()) << reference().error;
		image = read_elf(GetParam().path);
		ASSERT_TRUE(image.error.empty()) << image.error;
	}
	elf_image image;
};

TEST_P(Linkage, NoCxxRuntimeLibraryIsLoadedInARun)
{
	// The loader's own account of every file it maps, including libraries
	// needed by libraries and any loaded at run time.
	probe_result r = run_probe(GetParam().path, {"LD_DEBUG=files"});
	ASSERT_TRUE(r.exited);
	ASSERT_EQ(r.status, 0);
	std::set<std::string> loaded;
	for (const std::string &line : split_lines(r.err)) {
		size_t at = line.find("file=");
		if (at == std::string::npos)
			continue;
		size_t end = line.find(" [", at);
		loaded.insert(line.substr(at + 5, end == std::string::npos ? end : end - at - 5));
	}
	bool saw_simulator = false;
	for (const std::string &file : loaded) {
		EXPECT_FALSE(is_cxx_runtime_library(file)) << file;
		saw_simulator |= file.find("libthermal_sim") != std::string::npos;
	}
	EXPECT_TRUE(saw_simulator) << "the loader's trace shows no simulator: the check saw nothing";
}

TEST_P(Linkage, NoCxxRuntimeLibraryIsNeeded)
{
	for (const std::string &name : image.needed())
		EXPECT_FALSE(is_cxx_runtime_library(name)) << name;
	EXPECT_FALSE(image.needed().empty());
}

TEST_P(Linkage, LibrariesAreSearchedOnlyInFixedDirectories)
{
	// An empty or relative entry would load a library from wherever the
	// probe happens to be started.
	for (const std::string &dir : image.search_paths())
		EXPECT_TRUE(dir.compare(0, 1, "/") == 0 || dir.compare(0, 7, "$ORIGIN") == 0)
		    << "search path entry \"" << dir << "\"";
}

TEST_P(Linkage, OwnCodeImportsNoCxxRuntimeOrHeapSymbol)
{
	std::set<std::string> own = own_imports(image);
	EXPECT_FALSE(own.empty()) << "nothing imported: the symbol table was not read";
	for (const std::string &name : own) {
		EXPECT_FALSE(is_cxx_runtime_symbol(name)) << name;
		EXPECT_FALSE(is_heap_function(name)) << name;
	}
}

TEST_P(Linkage, NoStaticConstructorsOrDestructors)
{
	std::vector<std::string> hooks = image.load_and_exit_hooks();
	std::vector<std::string> toolchain_hooks = reference().load_and_exit_hooks();
	EXPECT_FALSE(toolchain_hooks.empty()) << "the reference shows no start-up hooks: not read";
	std::multiset<std::string> extra(hooks.begin(), hooks.end());
	for (const std::string &hook : toolchain_hooks) {
		auto found = extra.find(hook);
		if (found != extra.end())
			extra.erase(found);
	}
	for (const std::string &hook : extra)
		ADD_FAILURE() << "run at load or exit: " << hook;
	for (const std::string &name : own_imports(image))
		EXPECT_FALSE(registers_exit_work(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Programs, Linkage, testing::ValuesIn(programs()),
                         [](const testing::TestParamInfo<program> &info) { return info.param.name; });

} // namespace
