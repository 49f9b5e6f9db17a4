/* The include check's planted fault: of its three includes, the first gives
 * a constant the file uses, the second declares the function the file
 * defines, and the third is not needed. */
#include "plant_constant.h"
#include "plant_declares.h"
#include "plant_unneeded.h"

int plant_value(void)
{
	return PLANT_CONSTANT;
}
