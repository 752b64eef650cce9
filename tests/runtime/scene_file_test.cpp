// Scene and template data: what a good file builds, and the one-line message
// that each kind of bad file gives.
#include <filesystem>
#include <fstream>

#include "fixture.h"
#include "platform/ui.h"

using namespace fixture;
using nlohmann::json;

namespace {

// Has one field of each kind that the binding tests need: an object, a component, a layer mask, a
// list and a template. It also keeps a record of the operations called on it.
class Target : public tx::Component {
 public:
  tx::ObjectRef friend_;
  tx::Ref<Probe> probe;
  tx::LayerMask mask;
  std::vector<int> values;
  tx::TemplateRef thing;
  // Filled by Set and Reset in call order, so a test can check both which operations ran and in
  // what sequence.
  std::vector<int> calls;
  // The strings are the keys used in scene data and repeated in error messages. The object
  // reference needs the trailing underscore in C++ because friend is a keyword, while its key in
  // the data stays plain.
  void fields(tx::Fields& f) override {
    f.field("friend", friend_);
    f.field("probe", probe);
    f.field("mask", mask);
    f.field("values", values);
    f.field("thing", thing);
  }
  void Set(int v) { calls.push_back(v); }
  // Records -1 as a marker that differs from the values the tests pass to Set: a Set of 3 followed
  // by Reset leaves {3, -1}.
  void Reset() { calls.push_back(-1); }
};

class SceneFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    use_project();
    // The names given here are what a button's on_click entry reaches as "Target.Set" or
    // "Target.Reset". Set takes an integer, so an entry that calls it must carry "arg"; Reset
    // takes none.
    tx::register_component<Target>("Target").op("Set", &Target::Set).op("Reset", &Target::Reset);
    // Three skin rows and two value rows give six templates. ${skin.#} is the row number counted
    // from zero, so "Balls/Type-1/4_Ball" joins the blue row with the row whose text is "4" and
    // whose size is 0.75.
    tx::rt::engine().templates().add_file(json::parse(R"({
      "templates": [{"path": "Things/Plain", "object": {"tag": "plain"}}],
      "families": [{
        "family": "Balls/Type-${skin.#}/${value.text}_Ball",
        "tables": {"skin": [{"hue": "red"}, {"hue": "blue"}, {"hue": "green"}],
                   "value": [{"text": "2", "size": 0.5}, {"text": "4", "size": 0.75}]},
        "object": {"tag": "${value.text}", "layer": "Balls", "scale": ["${value.size}", "${value.size}"],
                   "components": [{"type": "Probe", "name": "${skin.hue}-${value.text}"}]}
      }]})"),
                                                  "balls.json");
  }

  // The DataError message of building this scene.
  static std::string error_of(const json& scene) {
    // Only DataError is turned into text. An exception of another type escapes and fails the test,
    // and a scene that builds without complaint gives "(no error)", which then shows up as a
    // mismatch against the expected message.
    try {
      run_scene(scene);
    } catch (const tx::rt::DataError& e) {
      return e.what();
    }
    return "(no error)";
  }
};

TEST_F(SceneFileTest, ReferencesFieldsAndTemplateInstancesAreBound) {
  // References are written in two ways here: a full path for the friend and a bare name for the
  // probe, which is found although Panel is nested under Canvas. The probe key names an object,
  // but what gets bound is the Probe component on it.
  run_scene({{"objects",
              {{{"name", "Canvas"}, {"children", {probe("Panel", {{"children", {probe("Title")}}})}}},
               {{"name", "t"},
                {"components",
                 {{{"type", "Target"},
                   {"friend", "Canvas/Panel/Title"},
                   {"probe", "Panel"},
                   {"mask", {"Balls", "Doors"}},
                   {"values", {3, 1, 2}},
                   {"thing", "Things/Plain"}}}}},
               {{"template", "Balls/Type-1/4_Ball"}, {"name", "Ball"}, {"position", {1, 2}}}}}});
  const tx::Ref<Target> t = tx::find("t").get<Target>();
  EXPECT_EQ(t->friend_.name(), "Title");
  EXPECT_EQ(t->probe->name, "Panel");
  EXPECT_TRUE(t->mask.contains(tx::layer_index("Balls")) && t->mask.contains(tx::layer_index("Doors")));
  // Checks that the mask holds the listed layers and not simply all of them.
  EXPECT_FALSE(t->mask.contains(tx::layer_index("Default")));
  EXPECT_EQ(t->values, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(t->thing.path(), "Things/Plain");
  const tx::ObjectRef ball = tx::find("Ball");
  // The data gives two numbers, so z stays 0.
  EXPECT_EQ(ball.position(), (tx::Vec3{1, 2, 0}));
  // The tag and layer come from the family's object through the template, while the name and
  // position come from the instance entry.
  EXPECT_EQ(ball.tag(), "4");
  EXPECT_EQ(ball.layer_name(), "Balls");
}

TEST_F(SceneFileTest, FamilyExpandsToEveryRowPairWithTypedValues) {
  // The scene is empty, so the object checked below can only come from the template.
  run_scene({{"objects", json::array()}});
  int count = 0;
  // The set-up also adds Things/Plain, so only paths under Balls/ are counted: 3 skins times 2
  // values is 6.
  for (const std::string& p : tx::rt::engine().templates().paths()) count += p.starts_with("Balls/") ? 1 : 0;
  EXPECT_EQ(count, 6);
  const tx::ObjectRef b = tx::instantiate(tx::load_template("Balls/Type-2/4_Ball"), {});
  // Row 2 of skin is green and the chosen value row has the text "4", which together give the name
  // "green-4".
  EXPECT_EQ(b.get<Probe>()->name, "green-4");
  EXPECT_EQ(b.local_scale(), (tx::Vec3{0.75f, 0.75f, 1.0f}));  // a whole placeholder stays a number
  // The skin rows are numbered 0 to 2, so there is no Type-3. Asking for a path that does not
  // exist gives a reference that is not alive instead of throwing.
  EXPECT_FALSE(tx::alive(tx::load_template("Balls/Type-3/2_Ball")));
}

TEST_F(SceneFileTest, EachCopyOfATemplateGetsItsOwnObjectsAndValues) {
  // The friend path starts at the template's own root, which is called Rig after the last part of
  // its path. The second child is itself an instance of a family template, so nested templates are
  // covered too.
  tx::rt::engine().templates().add_file(json::parse(R"({"templates": [{"path": "Things/Rig", "object": {
    "components": [{"type": "Target", "friend": "Rig/Arm", "probe": "Arm", "values": [1, 2],
                    "thing": "Things/Plain"}],
    "children": [{"name": "Arm", "components": [{"type": "Probe", "name": "arm"}]},
                 {"template": "Balls/Type-0/2_Ball", "name": "Inner"}]}}]})"),
                                                "rig.json");
  run_scene({{"objects", json::array()}});
  // Drops whatever was logged so far, so that the comparison below sees only the calls made by the
  // two instantiate calls.
  log().clear();
  const tx::TemplateRef rig = tx::load_template("Things/Rig");
  const tx::ObjectRef a = tx::instantiate(rig, {1, 0, 0});
  const tx::ObjectRef b = tx::instantiate(rig, {2, 0, 0});
  // The start-up calls run inside instantiate, once per copy.
  const std::vector<std::string> woken{"arm.awake", "arm.enable", "red-2.awake", "red-2.enable"};
  std::vector<std::string> twice = woken;
  twice.insert(twice.end(), woken.begin(), woken.end());
  EXPECT_EQ(log(), twice);
  // Both copies have a child named Arm, so comparing with the copy's own child 0 shows that
  // references are resolved inside the copy and not across the scene.
  for (const tx::ObjectRef& o : {a, b}) {
    const tx::Ref<Target> t = o.get<Target>();
    ASSERT_EQ(o.child_count(), 2);
    EXPECT_EQ(t->friend_, o.child(0));
    EXPECT_EQ(t->probe.object(), o.child(0));
    EXPECT_EQ(t->thing.path(), "Things/Plain");
    EXPECT_EQ(o.child(1).name(), "Inner");
    EXPECT_EQ(o.child(1).get<Probe>()->name, "red-2");
    EXPECT_EQ(o.child(1).tag(), "2");
  }
  EXPECT_NE(a.child(0), b.child(0));
  // Changes one copy in two places, a list on the root and a name on a child. Neither the other
  // copy nor one made afterwards may show the change; the later copy proves that the template's
  // own data was not written to.
  a.get<Target>()->values.push_back(3);
  a.child(0).get<Probe>()->name = "changed";
  EXPECT_EQ(b.get<Target>()->values, (std::vector<int>{1, 2}));
  EXPECT_EQ(b.child(0).get<Probe>()->name, "arm");
  EXPECT_EQ(tx::instantiate(rig, {}).child(0).get<Probe>()->name, "arm");
}

TEST_F(SceneFileTest, ButtonCallsItsOperationsInOrderAndShowsAndHides) {
  // The button hides itself with its last operation. An earlier place for it would also test
  // whether the remaining operations still run, which is not the point here.
  run_scene(json::parse(R"({"objects": [
    {"name": "t", "components": [{"type": "Target"}]},
    {"name": "Panel", "active": false},
    {"name": "b", "components": [{"type": "Button", "on_click": [
      {"object": "t", "op": "Target.Set", "arg": 3},
      {"object": "t", "op": "Target.Reset"},
      {"object": "Panel", "op": "show"},
      {"object": "b", "op": "hide"}]}]}]})"));
  const tx::Ref<Target> t = tx::find("t").get<Target>();
  const tx::Ref<tx::Button> b = tx::find("b").get<tx::Button>();
  // A button that is not interactable ignores the press entirely, so no operation may reach the
  // target.
  b->interactable = false;
  b->press();
  EXPECT_TRUE(t->calls.empty());
  b->interactable = true;
  b->press();
  EXPECT_EQ(t->calls, (std::vector<int>{3, -1}));
  // Finding an object by name skips inactive ones, so a live result here proves that "show"
  // activated the panel.
  EXPECT_TRUE(tx::alive(tx::find("Panel")));
  // Goes through the reference taken earlier, because a search by name would no longer return the
  // hidden button.
  EXPECT_FALSE(b.object().active_self());
  b->press();  // hidden now: nothing more
  EXPECT_EQ(t->calls.size(), 2u);
}

TEST_F(SceneFileTest, BadDataStopsWithOneLineNamingTheFileAndTheItem) {
  // The smallest valid object with a Target. The helpers below add a single fault to it, so each
  // message can have only one cause.
  const json target = {{"name", "t"}, {"components", {{{"type", "Target"}}}}};
  // Works on a copy of the base object, so a key added for one case does not leak into the next.
  const auto with_field = [&](const std::string& key, const json& value) {
    json o = target;
    o["components"][0][key] = value;
    return json{{"objects", {o}}};
  };
  // The explicit json::array calls keep a single element wrapped as a list. Plain braces in this
  // library can be read as an object or as the element itself. The target goes first in the scene,
  // so the button's "t" refers to a real object.
  const auto button_calling = [&](const json& op) {
    json button = {{"name", "b"}, {"components", json::array({{{"type", "Button"}}})}};
    button["components"][0]["on_click"] = json::array({op});
    return json{{"objects", {target, button}}};
  };
  // The text in what is printed only when the comparison fails, to tell which row it was.
  struct Case {
    const char* what;
    json scene;
    const char* message;
  };
  // Messages narrow down from the file to the object, then the component and field where there is
  // one. An instance without a name is reported by the last part of its template path, so
  // "Things/Gone" appears as 'Gone'. For the wrong component type, "t" does exist but carries only
  // a Target.
  const std::vector<Case> cases = {
      {"unknown component type", {{"objects", {{{"name", "x"}, {"components", {{{"type", "Nope"}}}}}}}},
       "test.json: object 'x': unknown component type 'Nope'"},
      {"missing reference", with_field("friend", "Ghost"),
       "test.json: object 't': component 'Target': field 'friend': no object named 'Ghost'"},
      {"ambiguous reference", {{"objects", {{{"name", "d"}}, {{"name", "d"}}, with_field("friend", "d")["objects"][0]}}},
       "test.json: object 't': component 'Target': field 'friend': several objects are named 'd'; give a path"},
      {"unknown field", with_field("frend", "t"), "test.json: object 't': component 'Target': unknown field 'frend'"},
      {"wrong field type", with_field("values", "three"),
       "test.json: object 't': component 'Target': field 'values': expected a list"},
      {"component of the wrong type", with_field("probe", "t"),
       "test.json: object 't': component 'Target': field 'probe': object 't' has no Probe"},
      {"unknown layer in a mask", with_field("mask", {"Sky"}),
       "test.json: object 't': component 'Target': field 'mask': unknown layer 'Sky'"},
      {"missing template", with_field("thing", "Things/Gone"),
       "test.json: object 't': component 'Target': field 'thing': no template at 'Things/Gone'"},
      {"unknown layer", {{"objects", {{{"name", "x"}, {"layer", "Sky"}}}}}, "test.json: object 'x': unknown layer 'Sky'"},
      {"unknown object key", {{"objects", {{{"name", "x"}, {"colour", 1}}}}}, "test.json: object 'x': unknown key 'colour'"},
      {"missing parent", {{"objects", {{{"name", "x"}, {"parent", "Nobody"}}}}},
       "test.json: object 'x': parent 'Nobody' is not an earlier object of the file"},
      {"instance of a missing template", {{"objects", {{{"template", "Things/Gone"}}}}},
       "test.json: object 'Gone': no template at 'Things/Gone'"},
      {"button naming a missing operation", button_calling({{"object", "t"}, {"op", "Target.Jump"}}),
       "test.json: object 'b': component 'Button': field 'on_click': Target has no operation 'Jump'"},
      {"button leaving out the argument", button_calling({{"object", "t"}, {"op", "Target.Set"}}),
       "test.json: object 'b': component 'Button': field 'on_click': Target.Set needs an integer \"arg\""},
  };
  // Since error_of returns a std::string, the comparison is by content and not by pointer.
  for (const Case& c : cases) EXPECT_EQ(error_of(c.scene), c.message) << c.what;
}

TEST_F(SceneFileTest, BadFilesOnDiskNameTheFileAndWhere) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // files.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tx-scene-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream is closed at the end of its statement, so the text is on disk before the
  // path is returned. Returning the path lets a call be nested directly in error_loading.
  const auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return dir / name;
  };
  // Loading and starting share one try block because the faults below may surface in either step.
  const auto error_loading = [&](const std::filesystem::path& project) {
    try {
      tx::rt::engine().load_project(project);
      tx::rt::engine().start_scene(0);
    } catch (const tx::rt::DataError& e) {
      return std::string(e.what());
    }
    return std::string("(no error)");
  };
  // The stray comma before the bracket is on the second line of the text, which is the line the
  // message must name. Only the beginning is compared, as what follows the line number is not
  // pinned down here.
  write("broken.json", "{\"objects\": [\n  {\"name\": \"x\",]\n}");
  const std::string broken = error_loading(write("p1.json", R"({"scenes": ["broken.json"]})"));
  EXPECT_TRUE(broken.starts_with((dir / "broken.json").string() + ": malformed JSON at line 2")) << broken;

  // The project lists a bare file name, and the message shows it joined to the project file's own
  // directory.
  const std::string missing = error_loading(write("p2.json", R"({"scenes": ["nowhere.json"]})"));
  EXPECT_EQ(missing, (dir / "nowhere.json").string() + ": cannot be read");

  // Table t has only the column y, so ${t.x} matches nothing. The message quotes the family
  // pattern unexpanded.
  write("fam.json", R"({"families": [{"family": "F/${t.x}", "tables": {"t": [{"y": 1}]}, "object": {}}]})");
  const std::string family = error_loading(write("p3.json", R"({"scenes": [], "templates": ["fam.json"]})"));
  EXPECT_EQ(family, (dir / "fam.json").string() + ": family 'F/${t.x}': unknown placeholder '${t.x}'");

  // A template is checked when it is first asked for, not at its first instance in play.
  write("tpl.json", R"({"templates": [{"path": "T/Bad", "object": {"components": [{"type": "Probe", "nmae": "x"}]}}]})");
  // The scene only refers to the template through a field and never creates an instance of it.
  // That reference is enough to trigger the check, and the message names the template's file, not
  // the scene's.
  write("uses.json", R"({"objects": [{"name": "t", "components": [{"type": "Target", "thing": "T/Bad"}]}]})");
  const std::string tpl = error_loading(write("p4.json", R"({"scenes": ["uses.json"], "templates": ["tpl.json"]})"));
  EXPECT_EQ(tpl, (dir / "tpl.json").string() + ": template 'T/Bad': object 'Bad': component 'Probe': unknown field 'nmae'");
  std::filesystem::remove_all(dir);
}

}  // namespace
