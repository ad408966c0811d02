// "Where am I?": the position-fix drill. The panel shows NAV1, the heading indicator and NAV2 for an
// aircraft that the map does not show; the map shows the two stations and nothing else. The user
// reads the two bearings, taps where they cross, and the map then shows the truth: the aircraft, the
// tap, the line between them with its length and the 1 NM circle about the aircraft. "Next" asks the
// next place; after the last the attempt goes into the progress and "Debrief" opens its debrief.
//
// The time of an answer runs from the question shown to the tap; the brief over the screen stops the
// clock. Leaving, closing the app or sending it away with an attempt under way keeps it as stopped, as
// the flown exercises do. The instruments keep their faces (the knob still turns the course), and the
// heading card cannot be turned: the heading is part of what the question gives.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "UIComponents/Airplane.h"
#include "UIComponents/BriefPanel.h"
#include "UIComponents/DisplayQuickMessage.h"
#include "UIComponents/ExerciseHud.h"
#include "UIComponents/ExercisePage.h"
#include "UIComponents/FullScreenOverlay.h"
#include "UIComponents/HDGIndicator.h"
#include "UIComponents/InstrumentPanel.h"
#include "UIComponents/NavDisplay.h"
#include "UIComponents/Navstation.h"
#include "UIComponents/PromptCard.h"
#include "UIComponents/StationColors.h"
#include "engine/Runtime.h"
#include "exercises/Brief.h"
#include "exercises/NavExercises.h"
#include "exercises/WhereAmIJudge.h"
#include "globals.h"
#include "nav/StationRadio.h"
#include "scenes/ExerciseFlow.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "scenes/TrainerKeys.h"
#include "scenes/TrainerScene.h"

namespace app {

using namespace exercises;

namespace {

constexpr double kPanelWidth = TrainerScene::panelWidth;
constexpr double kHudMaxWidth = 330, kHudInset = 8, kFitMargin = 24, kAircraftScale = 0.6;
constexpr double kCardWidth = 360, kClockMs = 1000, kNextWidth = 150, kNextHeight = 50;
const engine::Color kGround = engine::Color::rgb(0.93, 0.95, 0.91);
const engine::Color kEdge = engine::Color::rgb(0.62, 0.66, 0.6);
const engine::Color kRight = engine::Color::rgb(0.09, 0.48, 0.2);
const engine::Color kWrong = engine::Color::rgb(0.78, 0.13, 0.1);
const engine::Color kTapInk = engine::Color::rgb(0.1, 0.14, 0.3);

engine::Color hudInk(bool wrongSoFar, bool begun) {
    if (!begun) return engine::Color::rgb(0.78, 0.81, 0.86);
    return wrongSoFar ? engine::Color::rgb(1.0, 0.48, 0.42) : engine::Color::rgb(0.46, 0.88, 0.52);
}

class ExerciseWhereScene : public engine::Scene {
   public:
    void create(engine::Group& view, const nlohmann::json& params) override {
        const bool rebuilt = engine::rt().scenes().isReloading() && attempt_ && !attempt_->over;
        if (!rebuilt) {
            auto key = attemptKeyFrom(params);
            if (!key || key->exercise != ExerciseId::WhereAmI) key = newAttemptKey(ExerciseId::WhereAmI);
            newAttempt(*key);
        }
        view.name = "ExerciseWhere";
        view_ = std::static_pointer_cast<engine::Group>(view.shared_from_this());
        briefOverlay_.reset();
        startCard_.reset();
        build(view);
        std::weak_ptr<int> alive = alive_;
        view.stateProvider = [this, alive]() {
            if (alive.expired()) return nlohmann::json::object();
            return publishedState();
        };
    }

    void show(engine::ScenePhase phase) override {
        if (phase == engine::ScenePhase::Will && engine::Runtime::hasCurrent()) {
            auto& rt = engine::rt();
            removeListeners(runtime_, {&systemListener_});
            runtime_ = &rt;
            std::weak_ptr<int> alive = alive_;
            systemListener_ = rt.addSystemListener(
                [this, alive](const engine::SystemEvent& e) {
                    if (!alive.expired()) onSystem(e);
                },
                alive_);
        }
        if (phase == engine::ScenePhase::Did) keys_.start([this] { goBack(); });
    }

    void hide(engine::ScenePhase phase) override {
        if (phase == engine::ScenePhase::Will) {
            keys_.stop();
            if (engine::Runtime::hasCurrent() && engine::rt().scenes().isChanging() && begun() && !over())
                finish(true);
        }
        if (phase == engine::ScenePhase::Did) {
            removeListeners(runtime_, {&systemListener_});
            runtime_ = nullptr;
            engine::cancel(clockTimer_);
            clockTimer_ = {};
        }
    }

    void saveState() override { saveSettings(); }

   private:
    struct Attempt {
        AttemptKey key;
        ExerciseStart start;
        std::shared_ptr<WhereAmIJudge> judge;
        int question = -1;  // the place asked now (or last), 0-based
        bool revealed = false, begun = false, over = false, recorded = false, saved = false;
        double clockFrom = 0, paused = 0;  // app clock, ms
        std::optional<double> pausedSince;
    };

    bool begun() const { return attempt_ && attempt_->begun; }
    bool over() const { return attempt_ && attempt_->over; }

    void newAttempt(const AttemptKey& key) {
        Attempt a;
        a.key = key;
        a.start = startFor(key);
        a.judge = std::make_shared<WhereAmIJudge>(a.start.questions);
        attempt_ = std::move(a);
    }

    // Seconds of the attempt, without the time the brief was open.
    double attemptTime() const {
        if (!begun() || !engine::Runtime::hasCurrent()) return 0;
        const Attempt& a = *attempt_;
        const double now = engine::rt().now();
        const double paused = a.paused + (a.pausedSince ? now - *a.pausedSince : 0);
        return std::max(0.0, (now - a.clockFrom - paused) / 1000);
    }

    void pauseClock(bool paused) {
        if (!begun() || over() || !engine::Runtime::hasCurrent()) return;
        Attempt& a = *attempt_;
        const double now = engine::rt().now();
        if (paused && !a.pausedSince) a.pausedSince = now;
        if (!paused && a.pausedSince) {
            a.paused += now - *a.pausedSince;
            a.pausedSince.reset();
        }
    }

    // --- the view ---

    void build(engine::Group& view) {
        const VisibleScreen s = visibleScreen();
        const bool panelOnRight = settingBool("panelOnRight", false);
        const double panelX = panelOnRight ? s.right() - kPanelWidth : s.left;
        left_ = panelOnRight ? s.left : s.left + kPanelWidth;
        right_ = panelOnRight ? s.right() - kPanelWidth : s.right();
        top_ = s.top;
        bottom_ = s.bottom();

        // The blank map: a plain ground that takes the taps, the stations on it.
        map_ = engine::newGroup(&view);
        map_->name = "whereMap";
        map_->x = left_;
        map_->y = top_;
        auto bg = engine::newRect(map_.get(), 0, 0, right_ - left_, bottom_ - top_);
        bg->anchorX = bg->anchorY = 0;
        bg->name = "bg";
        bg->setFillColor(kGround);
        bg->setStrokeColor(kEdge);
        bg->setStrokeWidth(1);
        // The whole map takes the tap, wherever on it (on a station's symbol or tag too).
        map_->addTapListener([this, alive = std::weak_ptr<int>(alive_)](const engine::TapEvent& e) {
            if (alive.expired()) return false;
            mapTapped(e);
            return true;
        });

        stations_[0] = Navstation::create(NavstationOptions::numbered(1));
        stations_[1] = Navstation::create(NavstationOptions::numbered(2));
        const nav::StationRadio radio1 = nav::loadStationRadio(settings(), "nav1");
        stations_[0]->setRadio(radio1);
        stations_[1]->setRadio(nav::loadStationRadio(settings(), "nav2", &radio1));
        for (auto& st : stations_) {
            map_->insert(st);
            // They stay where the start puts them, and a tap on them is a tap on the map.
            st->symbolGroup->clearListeners();
            st->radioTag->clearListeners();
        }
        airplane_ = Airplane::create();
        airplane_->disableDrag = true;

        fitMap();
        const ExerciseStart& start = attempt_->start;
        for (size_t i = 0; i < 2 && i < start.stations.size(); ++i) {
            const engine::Point p = toMap(start.stations[i].position);
            stations_[i]->moveTo(p.x, p.y);
        }
        // The aircraft smaller than on a trainer's map (the fix is judged to a mile), the marks over it.
        airplane_->topDownSprite->xScale = airplane_->topDownSprite->yScale = kAircraftScale;
        map_->insert(airplane_->topDownSprite);
        marks_ = engine::newGroup(map_.get());
        marks_->name = "whereMarks";

        // The panel: NAV1, the heading, NAV2 (an ADF on the NDB in the hard level).
        auto panel = InstrumentPanel::create(kPanelWidth, true, PanelArrangement::Column);
        panel->x = panelX;
        panel->y = s.top;
        view.insert(panel);
        hdg_ = HDGIndicator::create();
        // The heading is the question's: the card does not turn by hand.
        hdg_->freeze = true;
        hdg_->compassCard->clearListeners();
        hdg_->clearListeners();
        const bool ndb = start.stations.size() > 1 && start.stations[1].kind == StationPlace::Kind::NDB;
        NavDisplayOptions o1, o2;
        o1.stationColor = stationColors(1).onDisplay;
        o2.stationColor = stationColors(2).onDisplay;
        o1.mode = o2.mode = exerciseReceiverMode();
        nav_[0] = NavDisplay::create(airplane_, std::weak_ptr<NavStationLike>(stations_[0]), 1, "1", o1);
        nav_[0]->name = "NavDisplay1";
        nav_[1] =
            NavDisplay::create(airplane_, std::weak_ptr<NavStationLike>(stations_[1]), ndb ? 3 : 1, "2", o2);
        nav_[1]->name = "NavDisplay2";
        for (auto& n : nav_) {
            // The face is the question's: no switching to another.
            n->clearListeners();
            n->faceSwitch->isVisible = false;
            n->faceSwitch->clearListeners();
        }
        // No sectors on the map: the radials are the user's to find.
        for (auto& st : stations_) st->setVORSectorsON(false);
        panel->insertInstrument(nav_[0], 1);
        panel->insertInstrument(hdg_, 2);
        panel->insertInstrument(nav_[1], 3);

        // The strip at the map's top, the truth's words and "Next" at its foot.
        ExerciseHudOptions h;
        h.width = std::min(kHudMaxWidth, right_ - left_ - 2 * kHudInset);
        h.task = navTask();
        std::weak_ptr<int> alive = alive_;
        h.onBrief = [this, alive] {
            if (!alive.expired()) openBrief();
        };
        h.onStop = [this, alive] {
            if (!alive.expired() && begun() && !over()) finish(false);
        };
        hud_ = ExerciseHud::create(std::move(h));
        hud_->x = panelOnRight ? right_ - kHudInset - hud_->hudWidth() : left_ + kHudInset;
        hud_->y = top_ + kHudInset;
        view.insert(hud_);

        result_ = newPageText(view, "", left_ + kHudInset + 4, 0, 16, page::kInk, true,
                              right_ - left_ - 3 * kHudInset - kNextWidth - 8);
        result_->name = "whereResult";
        next_ = newPageButton(
            view, right_ - kHudInset - kNextWidth / 2, bottom_ - kHudInset - kNextHeight / 2, "whereNextBtn",
            "Next", kNextWidth, false,
            [this, alive] {
                if (!alive.expired()) nextPressed();
            },
            kNextHeight);

        showQuestion();
        // A view built anew (a new window shape) while a place is asked waits on its card, the clock
        // stopped, so that the time of the answer is the user's own.
        if (!over() && !(begun() && attempt_->revealed)) {
            pauseClock(true);
            buildStartCard(view);
        } else if (begun() && !over()) {
            startClock();
        }
        refreshHud();
    }

    std::string navTask() const { return std::to_string(attempt_->start.questions) + " places to find"; }

    // One scale for both axes that shows both stations and every place the aircraft can be, clear of
    // the strip at the top and of "Next" at the foot.
    void fitMap() {
        const ExerciseStart& s = attempt_->start;
        engine::Bounds b;
        for (const auto& st : s.stations) b.add(st.position);
        if (s.stations.size() > 1) {
            const engine::Point mid{(s.stations[0].position.x + s.stations[1].position.x) / 2,
                                    (s.stations[0].position.y + s.stations[1].position.y) / 2};
            const double box = kWhereBoxNM * kFeetPerNM;
            b.add(engine::Point{mid.x - box, mid.y - box});
            b.add(engine::Point{mid.x + box, mid.y + box});
        }
        for (const auto& p : s.places) b.add(p.position);
        const double w = right_ - left_, h = bottom_ - top_;
        // "Next" shows only once the tap is in: the map may reach under it.
        const double topRoom = kHudInset + ExerciseHud::kBaseHeight + 8, footRoom = kHudInset;
        const double availW = std::max(50.0, w - 2 * kFitMargin);
        const double availH = std::max(50.0, h - topRoom - footRoom - 2 * kFitMargin);
        scale_ = std::min(availW / std::max(b.width(), 1.0), availH / std::max(b.height(), 1.0));
        centreFeet_ = {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
        centreMap_ = {w / 2, topRoom + kFitMargin + availH / 2};
    }

    engine::Point toMap(engine::Point feet) const {
        return {centreMap_.x + (feet.x - centreFeet_.x) * scale_,
                centreMap_.y + (feet.y - centreFeet_.y) * scale_};
    }
    engine::Point toFeet(engine::Point local) const {
        return {centreFeet_.x + (local.x - centreMap_.x) / scale_,
                centreFeet_.y + (local.y - centreMap_.y) / scale_};
    }

    void buildStartCard(engine::Group& view) {
        const Attempt& a = *attempt_;
        const Brief brief = briefFor(a.start);
        PromptCardOptions c;
        c.width = std::min(kCardWidth, right_ - left_ - 24);
        c.title = a.begun ? "Paused: " + clockText(attemptTime()) : brief.goal;
        c.lines.push_back(std::string(levelTitle(a.start.level)) + " level, start " +
                          std::to_string(a.start.seed) + ".");
        std::weak_ptr<int> alive = alive_;
        c.buttons.push_back({"exerciseStartBtn", a.begun ? "Continue" : "Start", [this, alive] {
                                 if (!alive.expired()) begin();
                             }});
        c.buttons.push_back({"exerciseCardBriefBtn", "Brief", [this, alive] {
                                 if (!alive.expired()) openBrief();
                             }});
        startCard_ = PromptCard::create(std::move(c));
        startCard_->x = (left_ + right_) / 2;
        startCard_->y = top_ + (bottom_ - top_) * 0.5;
        view.insert(startCard_);
    }

    // --- the attempt ---

    void begin() {
        if (!attempt_ || over()) return;
        Attempt& a = *attempt_;
        if (startCard_) startCard_->removeSelf();
        startCard_.reset();
        if (!a.begun) {
            a.begun = true;
            a.clockFrom = engine::rt().now();
            askNext();
        }
        pauseClock(false);
        startClock();
        showQuestion();
        refreshHud();
    }

    // The strip's clock, once a second.
    void startClock() {
        engine::cancel(clockTimer_);
        std::weak_ptr<int> alive = alive_;
        clockTimer_ = engine::performWithDelay(
            kClockMs,
            [this, alive] {
                if (!alive.expired()) refreshHud();
            },
            0, alive_);
    }

    void askNext() {
        Attempt& a = *attempt_;
        if (a.question + 1 >= int(a.start.places.size())) return;
        ++a.question;
        a.revealed = false;
        a.judge->questionShown(attemptTime(), a.start.places[size_t(a.question)].position);
    }

    // The panel reads the place asked; the map shows the truth only once the tap is in.
    void showQuestion() {
        const Attempt& a = *attempt_;
        const int q = std::max(0, a.question);
        AircraftStart place = a.start.places[size_t(std::min<int>(q, int(a.start.places.size()) - 1))];
        // Before the start the instruments read nothing of the first question: the aircraft waits
        // between the stations, heading north.
        if (!a.begun && a.start.stations.size() > 1) {
            place.position = {(a.start.stations[0].position.x + a.start.stations[1].position.x) / 2,
                              (a.start.stations[0].position.y + a.start.stations[1].position.y) / 2};
            place.heading = 0;
        }
        const engine::Point p = toMap(place.position);
        airplane_->setHDG(place.heading);
        airplane_->moveTo(p.x, p.y);
        hdg_->freeze = false;
        hdg_->setHDG(place.heading);
        hdg_->freeze = true;
        for (auto& n : nav_) n->update();
        const bool revealed = a.begun && a.revealed;
        airplane_->topDownSprite->isVisible = revealed;
        marks_->removeAll();
        result_->setText("");
        next_->isVisible = revealed && !a.over;
        if (!revealed) return;
        const auto fixes = a.judge->fixes();
        if (fixes.empty()) return;
        const WhereAmIJudge::Fix& f = fixes.back();
        const engine::Point t = toMap(f.truth), tap = toMap(f.tap);
        const engine::Color c = f.right() ? kRight : kWrong;
        auto band = engine::newCircle(marks_.get(), t.x, t.y, WhereAmIJudge::kRightNM * kFeetPerNM * scale_);
        band->setFillColor(engine::Color::rgb(c.r, c.g, c.b, 0.1));
        band->setStrokeColor(engine::Color::rgb(c.r, c.g, c.b, 0.6));
        band->setStrokeWidth(1.5);
        band->name = "whereBand";
        auto line = engine::newLine(marks_.get(), {t, tap});
        line->setStrokeColor(c);
        line->setStrokeWidth(2.5);
        line->name = "whereLine";
        for (int k : {-1, 1}) {
            auto arm =
                engine::newLine(marks_.get(), {{tap.x - 9, tap.y - 9 * k}, {tap.x + 9, tap.y + 9 * k}});
            arm->setStrokeColor(kTapInk);
            arm->setStrokeWidth(3);
            arm->name = "whereTap";
        }
        auto dot = engine::newCircle(marks_.get(), t.x, t.y, 3.5);
        dot->setFillColor(c);
        dot->setStrokeColor(engine::Color::rgb(1, 1, 1));
        dot->setStrokeWidth(1.5);
        dot->name = "whereTruth";
        const std::string off = formatNumber(roundAndTrunc(f.offNM, 1)) + " NM";
        result_->setText(f.right() ? "Right: " + off + " from the aircraft." : off + " off: more than 1 NM.");
        result_->setColor(c);
        // At the map's foot, or under the strip where the truth or the tap lies down there.
        const double lowest = std::max(t.y, tap.y) + map_->y;
        const double rowY = lowest > bottom_ - kNextHeight - 3 * kHudInset - 30
                                ? hud_->y + hud_->hudHeight() + kHudInset + kNextHeight / 2
                                : bottom_ - kHudInset - kNextHeight / 2;
        result_->y = rowY - result_->height() / 2;
        next_->y = rowY;
        next_->setLabel(a.over ? "Debrief" : "Next");
        next_->isVisible = true;
    }

    void mapTapped(const engine::TapEvent& e) {
        if (!attempt_ || !begun() || over() || briefOverlay_ || startCard_) return;
        Attempt& a = *attempt_;
        if (a.revealed || !a.judge->questionOpen()) return;
        const engine::Point local = map_->contentToLocal(e.x, e.y);
        a.judge->tapped(attemptTime(), toFeet(local));
        a.revealed = true;
        if (a.judge->done()) finish(false);
        showQuestion();
        refreshHud();
    }

    void nextPressed() {
        if (!attempt_ || !attempt_->revealed) return;
        if (over()) {
            goToScreen(kExerciseDebriefScene, engine::SceneEffect::SlideFromRight);
            return;
        }
        askNext();
        showQuestion();
        refreshHud();
    }

    void refreshHud() {
        if (!hud_ || !attempt_) return;
        const Attempt& a = *attempt_;
        std::string phase = "Ready";
        if (a.over)
            phase = a.judge->stopped() ? "Stopped"
                                       : "Done: " + std::to_string(a.judge->right()) + " of " +
                                             std::to_string(a.start.questions);
        else if (a.begun)
            phase = std::to_string(a.question + 1) + " of " + std::to_string(a.start.questions) +
                    ", streak " + std::to_string(a.judge->currentStreak());
        // Green while every answer so far was right (or the drill passed), red after a miss.
        const int answered = a.judge->asked() - (a.judge->questionOpen() ? 1 : 0);
        const bool missed = a.over ? !a.judge->result().passed : a.judge->right() < answered;
        hud_->show(clockText(attemptTime()), phase, hudInk(missed, a.begun), std::nullopt);
        hud_->setStopEnabled(a.begun && !a.over);
    }

    bool record() {
        Attempt& a = *attempt_;
        if (a.recorded) return a.saved;
        a.recorded = true;
        a.saved = progress().add(makeAttempt(a.start, a.judge->result(), std::time(nullptr)));
        return a.saved;
    }

    // Done or stopped: into the progress and on to the debrief (after the last truth is seen, when done).
    void finish(bool leaving) {
        if (!attempt_ || over()) return;
        Attempt& a = *attempt_;
        if (!a.judge->done()) a.judge->stop(attemptTime());
        a.over = true;
        engine::cancel(clockTimer_);
        clockTimer_ = {};
        const bool saved = record();
        FinishedAttempt f;
        f.key = a.key;
        f.start = a.start;
        f.judge = a.judge;
        f.result = a.judge->result();
        f.saved = saved;
        handOverFinishedAttempt(std::move(f), leaving);
        if (leaving) return;
        refreshHud();
        const Result& r = finishedAttempt()->result;
        QuickMessageOptions where;
        where.x = (left_ + right_) / 2;
        where.y = top_ + (bottom_ - top_) * 0.4;
        if (auto v = view_.lock())
            DisplayQuickMessage(v.get(), !r.complete ? "Stopped" : r.passed ? "PASS" : "FAIL", where);
        // Stopped with no truth on the map to look at: straight to the debrief.
        if (!a.revealed) {
            std::weak_ptr<int> alive = alive_;
            engine::performWithDelay(
                900,
                [alive] {
                    if (!alive.expired())
                        goToScreen(kExerciseDebriefScene, engine::SceneEffect::SlideFromRight);
                },
                1, alive_);
        }
    }

    void onSystem(const engine::SystemEvent& e) {
        if (e.type == "applicationExit" && begun() && !over()) finish(true);
        if (e.type == "applicationSuspend" && begun() && !over()) finish(false);
    }

    // --- the brief over the screen ---

    void openBrief() {
        auto view = view_.lock();
        if (briefOverlay_ || !attempt_ || !view) return;
        pauseClock(true);
        const VisibleScreen s = visibleScreen();
        std::weak_ptr<int> alive = alive_;
        briefOverlay_ =
            newBriefOverlay(*view, briefFor(attempt_->start), {s.left, s.top, s.right(), s.bottom()},
                            begun() ? "Continue" : "Close", [this, alive] {
                                if (!alive.expired()) closeBrief();
                            });
    }

    void closeBrief() {
        if (!briefOverlay_) return;
        briefOverlay_->removeSelf();
        briefOverlay_.reset();
        if (!startCard_) pauseClock(false);  // a paused attempt waits on its card
    }

    void goBack() {
        if (briefOverlay_) return closeBrief();
        openExerciseList();
    }

    nlohmann::json publishedState() const {
        if (!attempt_) return nlohmann::json::object();
        const Attempt& a = *attempt_;
        nlohmann::json e{{"exercise", exerciseKey(a.key.exercise)},
                         {"level", levelKey(a.key.level)},
                         {"seed", a.key.seed},
                         {"begun", a.begun},
                         {"over", a.over},
                         {"question", a.question + 1},
                         {"revealed", a.revealed},
                         {"right", a.judge->right()},
                         {"streak", a.judge->currentStreak()},
                         {"briefOpen", briefOverlay_ != nullptr}};
        const auto fixes = a.judge->fixes();
        if (a.revealed && !fixes.empty()) e["offNM"] = std::round(fixes.back().offNM * 100) / 100;
        if (a.over) e["score"] = a.judge->result().score;
        // Where the aircraft stands on the screen: scripts answer by it, well or badly.
        if (a.begun && a.question >= 0 && map_) {
            const engine::Point c =
                map_->localToContent(airplane_->topDownSprite->x, airplane_->topDownSprite->y);
            e["truth"] = {std::round(c.x * 10) / 10, std::round(c.y * 10) / 10};
            e["unitsPerNM"] = std::round(scale_ * kFeetPerNM * 100) / 100;
        }
        return nlohmann::json{{"exercise", e}};
    }

    std::optional<Attempt> attempt_;
    std::weak_ptr<engine::Group> view_;
    std::shared_ptr<engine::Group> map_, marks_;
    std::shared_ptr<Navstation> stations_[2];
    std::shared_ptr<Airplane> airplane_;
    std::shared_ptr<NavDisplay> nav_[2];
    std::shared_ptr<HDGIndicator> hdg_;
    std::shared_ptr<ExerciseHud> hud_;
    std::shared_ptr<PromptCard> startCard_;
    std::shared_ptr<engine::Group> briefOverlay_;
    engine::TextPtr result_;
    engine::widgets::PushButtonPtr next_;
    double left_ = 0, right_ = 0, top_ = 0, bottom_ = 0, scale_ = 1;
    engine::Point centreFeet_, centreMap_;
    engine::TimerHandle clockTimer_{};
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    engine::ListenerId systemListener_ = 0;
    engine::Runtime* runtime_ = nullptr;
    PageKeys keys_;
};

}  // namespace

std::shared_ptr<engine::Scene> newExerciseWhereScene() { return std::make_shared<ExerciseWhereScene>(); }

}  // namespace app
