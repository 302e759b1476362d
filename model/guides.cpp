#include "model/guides.h"

GuideList VerticalGuides = {};
GuideList HorizontalGuides = {};
