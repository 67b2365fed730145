/*
 * Base defaults: a plain record gives empty name and summary text.
 */
#include "CMsgData.h"

CMsgData::CMsgData() = default;

CMsgData::~CMsgData() = default;

std::string CMsgData::GetTypeString() const
{
    return std::string();
}

std::string CMsgData::GetSummary() const
{
    return std::string();
}
