/* A library for the loader tests that links nothing: its one reference is
   resolved at load time from libraries loaded with RTLD_GLOBAL, or not at all. */
int loader_fixture_answer(void);

int loader_fixture_user_answer(void)
{
	return loader_fixture_answer() + 1;
}
