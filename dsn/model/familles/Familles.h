#pragma once
// Every entity class of the model with its descriptor, in the order of the
// tables: what the dumps, the generic grids and the tests walk.

#include "dsn/model/entites/Descripteurs.h"

#include <vector>

const std::vector<const TDescripteurClasse*>& DescripteursEntites();
