#include "bottom/BottomFeed.h"

#include "bottom/CentreBottomFeed.h"

BottomFeed::~BottomFeed() = default;

std::shared_ptr<BottomFeed> BottomFeed::centre()
{
    return std::make_shared<CentreBottomFeed>();
}
