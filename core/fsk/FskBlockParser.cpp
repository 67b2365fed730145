/*
 * Returns the parser to a block's start with nothing held and tick 0.
 */
#include "FskBlockParser.h"

void FskBlockParser::Reset()
{
    m_state = 0;
    m_byte_count = 0;
    m_value = 0;
    m_tick = 0;
    m_held.clear();
}
