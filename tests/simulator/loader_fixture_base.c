/* A library for the loader tests: one symbol for a later library to use. */
int loader_fixture_answer(void)
{
	return 42;
}
