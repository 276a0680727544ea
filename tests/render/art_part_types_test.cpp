// The table of art part types: every row reads its own fields into its primitive, takes exactly
// the fields it lists, and the names in the table are the names the data may use.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "platform/data/data_error.hpp"
#include "platform/render/art_shape.hpp"

namespace ink {
namespace {

// A part of `type`, its fields given as JSON members.
Json Part(std::string_view type, const std::string& fields) {
  return Json::parse(R"({"type": ")" + std::string(type) + "\", " + fields + "}");
}

// The message of the error an art file of one shape with one layer of that part gives, or "" when
// it reads; the part's primitive in `read`.
std::string PartError(const Json& part, ArtPrimitive* read = nullptr) {
  Json file = Json::parse(R"({"shapes": [{"name": "P", "size": [64, 64], "layers": [{"parts": []}]}]})");
  file["shapes"][0]["layers"][0]["parts"].push_back(part);
  try {
    const std::vector<ArtShapeDef> shapes = ReadArtShapes(file, "art/a.json");
    if (read != nullptr) {
      *read = shapes.at(0).layers.at(0).parts.at(0).primitive;
    }
    return {};
  } catch (const DataError& e) {
    return e.what();
  }
}

template <class T>
bool Is(const ArtPrimitive& p) {
  return std::holds_alternative<T>(p);
}

struct PartCase {
  const char* type;
  const char* fields;  // the fewest that make a valid part
  bool (*isExpected)(const ArtPrimitive&);
};

const PartCase kParts[] = {
    {"circle", R"("radius": 0.5)", Is<CircleSdf>},
    {"ring", R"("radius": 0.5, "width": 0.1)", Is<RingSdf>},
    {"box", R"("size": [1, 0.5])", Is<BoxSdf>},
    {"segment", R"("from": [0, 0], "to": [0.5, 0.5], "width": 0.1)", Is<SegmentSdf>},
    {"arc", R"("radius": 0.5, "width": 0.1, "from": 0, "to": 90)", Is<ArcSdf>},
    {"polygon", R"("points": [[0, 0], [1, 0], [0, 1]])", Is<PolygonSdf>},
    {"star", R"("points": 5, "outer": 0.8, "inner": 0.4)", Is<PolygonSdf>},
    {"cross", R"("arm": 0.5, "width": 0.2)", Is<CrossSdf>},
    {"arrow", R"("length": 1, "width": 0.2, "head": 0.4, "headWidth": 0.5)", Is<PolygonSdf>},
    {"splat", R"("radius": 0.4, "lobes": 5, "seed": 3)", Is<BlobSdf>},
};

TEST(ArtPartTypes, EveryRowReadsItsFieldsIntoItsPrimitive) {
  const std::span<const ArtPartType> table = ArtPartTypes();
  ASSERT_EQ(table.size(), std::size(kParts)) << "a part type without a case here, or a case without a type";
  for (std::size_t i = 0; i < table.size(); ++i) {
    const PartCase& c = kParts[i];
    SCOPED_TRACE(c.type);
    EXPECT_EQ(table[i].name, c.type);
    ArtPrimitive read;
    EXPECT_EQ(PartError(Part(c.type, c.fields), &read), "");
    EXPECT_TRUE(c.isExpected(read));
  }
}

// A field the table lists but the reader never read would be accepted and ignored; one of the
// wrong shape shows it is read, at its own site.
TEST(ArtPartTypes, EveryListedFieldIsReadAndNoOtherIsTaken) {
  for (const PartCase& c : kParts) {
    const ArtPartType& type = *FindNamed(Json(c.type), ArtPartTypes());
    for (std::string_view field : type.fields) {
      SCOPED_TRACE(std::string(c.type) + "." + std::string(field));
      Json part = Part(c.type, c.fields);
      part[std::string(field)] = "x";
      const std::string error = PartError(part);
      EXPECT_EQ(error.rfind("art/a.json: P: layers[0].parts[0]." + std::string(field) + ": expected ", 0), 0u)
          << error;
      EXPECT_NE(error.find(", got \"x\""), std::string::npos) << error;
    }
    SCOPED_TRACE(c.type);
    EXPECT_EQ(PartError(Part(c.type, std::string(c.fields) + R"(, "bogus": 1)")),
              "art/a.json: P: layers[0].parts[0].bogus: unknown field for a " + std::string(c.type));
  }
}

TEST(ArtPartTypes, AnUnknownTypeListsTheTablesNames) {
  EXPECT_EQ(
      PartError(Part("blob", R"("radius": 1)")),
      "art/a.json: P: layers[0].parts[0].type: expected one of: circle, ring, box, segment, arc, polygon, "
      "star, cross, arrow, splat, got \"blob\"");
}

}  // namespace
}  // namespace ink
