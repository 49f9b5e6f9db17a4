/*
 * Gives plant_value a declaration its definition must match in return type.
 */
#ifndef PLANT_DECLARES_H
#define PLANT_DECLARES_H

int plant_value(void);

#endif
