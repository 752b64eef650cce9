// The ball templates against the skin table the hosts draw from: a ball must
// collide with the outline it is drawn with.
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// A missing or malformed file makes parse throw, which fails the test.
nlohmann::json read(const std::filesystem::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in);
}

TEST(BallTemplates, CollidersAreTheOutlinesOfTheSkinTable) {
  const std::filesystem::path data = TUMBRELIX_DATA_DIR;
  if (!std::filesystem::exists(data / "skins.json")) GTEST_SKIP() << "no data/skins.json in this tree (the desktop's)";
  const nlohmann::json skins = read(data / "skins.json").at("skins");
  const nlohmann::json family = read(data / "templates" / "balls.json").at("families").at(0);
  const nlohmann::json& rows = family.at("tables").at("skin");
  // Skins are matched by position alone, row s with skin s, so equal lengths have to hold before
  // the loop.
  ASSERT_EQ(rows.size(), skins.size());
  for (std::size_t s = 0; s < skins.size(); ++s) {
    const nlohmann::json& shape = skins[s].at("shape");
    const nlohmann::json& collider = rows[s].at("collider");
    // A shape given as a string carries no points; it stands for a circle of radius 1, which the
    // ball's size then scales.
    if (shape.is_string()) {
      EXPECT_EQ(collider.at("type"), "CircleCollider2D") << "skin " << s;
      EXPECT_EQ(collider.at("radius"), 1.0) << "skin " << s;
      continue;
    }
    EXPECT_EQ(collider.at("type"), "PolygonCollider2D") << "skin " << s;
    const nlohmann::json& points = collider.at("points");
    ASSERT_EQ(points.size(), shape.size()) << "skin " << s;
    // Points are compared in order, x then y, so the same outline begun at another corner would
    // fail.
    for (std::size_t i = 0; i < shape.size(); ++i)
      for (std::size_t k = 0; k < 2; ++k)
        EXPECT_NEAR(points[i][k].get<double>(), shape[i][k].get<double>(), 1e-3) << "skin " << s << " point " << i;
  }
  // Sizes grow with the value and follow the same radius table.
  const nlohmann::json radius = read(data / "skins.json").at("radius");
  const nlohmann::json& values = family.at("tables").at("value");
  ASSERT_EQ(values.size(), radius.size());
  for (std::size_t k = 0; k < values.size(); ++k) {
    EXPECT_NEAR(values[k].at("size").get<double>(), radius[k].get<double>(), 1e-6) << "ladder id " << k;
    // Each size has to exceed the one before it, so two equal neighbours fail; id 0 has no
    // predecessor.
    if (k > 0) {
      EXPECT_GT(values[k].at("size").get<double>(), values[k - 1].at("size").get<double>());
    }
  }
}

}  // namespace
