#pragma once

#include <qvbson/BSONElement.h>
#include <qvbson/BSONObj.h>
#include <qvbson/BSONObjBuilder.h>
#include <qvbson/BSONTypes.h>
