/* Does nothing: what this program imports or runs at load and exit comes
 * from the toolchain's start-up files alone. */
int main(void)
{
	return 0;
}
