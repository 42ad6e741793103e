#include "appearance/skinSet.h"

void skin_Set_All()
{
}
