/*
 * Supplies the integer that plant_value returns, as a macro.
 */
#ifndef PLANT_CONSTANT_H
#define PLANT_CONSTANT_H

#define PLANT_CONSTANT 3

#endif
