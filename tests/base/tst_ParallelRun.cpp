#include "base/ParallelRun.h"

#include <QTest>

#include <stdexcept>
#include <thread>
#include <vector>

using namespace skyledger;

namespace {

// What one pipelined run did: the indices produced and consumed, in the order they ran.
struct PipelineTrace {
    std::vector<int> produced;
    std::vector<int> consumed;
    bool consumedOwnValues = true; // each consume saw what produce left for its index
    bool producedElsewhere = true; // produce never ran on the calling thread
};

// Runs `count` indices; produce returns false at `producerStop`, consume at `consumerStop`, produce
// throws at `throwAt` (-1: never).
PipelineTrace runTraced(int count, int producerStop, int consumerStop, int throwAt) {
    PipelineTrace trace;
    std::vector<int> values(size_t(std::max(count, 0)), -1);
    const auto caller = std::this_thread::get_id();
    runPipelined(
        count,
        [&](int i) {
            if (std::this_thread::get_id() == caller) trace.producedElsewhere = false;
            if (i == throwAt) throw std::runtime_error("produce failed");
            trace.produced.push_back(i);
            values[size_t(i)] = i * 3;
            return i != producerStop;
        },
        [&](int i) {
            if (values[size_t(i)] != i * 3) trace.consumedOwnValues = false;
            trace.consumed.push_back(i);
            return i != consumerStop;
        });
    return trace;
}

std::vector<int> upTo(int last) {
    std::vector<int> v;
    for (int i = 0; i <= last; ++i)
        v.push_back(i);
    return v;
}

} // namespace

class TestParallelRun : public QObject {
    Q_OBJECT
private slots:
    void pipelineKeepsOrderAndStops_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("producerStop");
        QTest::addColumn<int>("consumerStop");
        QTest::addColumn<int>("lastConsumed"); // -1: none
        QTest::newRow("nothing to do") << 0 << -1 << -1 << -1;
        QTest::newRow("one") << 1 << -1 << -1 << 0;
        // More than one wake-up batch, and a count that is not a multiple of it.
        QTest::newRow("all of many") << 10'001 << -1 << -1 << 10'000;
        QTest::newRow("producer stops: its index still consumed") << 500 << 130 << -1 << 130;
        QTest::newRow("producer stops at the first") << 500 << 0 << -1 << 0;
        QTest::newRow("producer stops at the last") << 500 << 499 << -1 << 499;
        QTest::newRow("consumer stops") << 5'000 << -1 << 70 << 70;
        QTest::newRow("consumer stops before the producer would") << 500 << 300 << 10 << 10;
    }
    void pipelineKeepsOrderAndStops() {
        QFETCH(int, count);
        QFETCH(int, producerStop);
        QFETCH(int, consumerStop);
        QFETCH(int, lastConsumed);
        const PipelineTrace trace = runTraced(count, producerStop, consumerStop, -1);
        QVERIFY(trace.consumed == upTo(lastConsumed));
        QVERIFY(trace.consumedOwnValues);
        QVERIFY(trace.producedElsewhere);
        // Produced in order, never past its own stop (it may run ahead of a consumer that stops).
        QVERIFY(trace.produced == upTo(int(trace.produced.size()) - 1));
        QVERIFY(int(trace.produced.size()) >= lastConsumed + 1);
        if (producerStop >= 0) QVERIFY(int(trace.produced.size()) <= producerStop + 1);
        if (consumerStop < 0) QCOMPARE(int(trace.produced.size()), lastConsumed + 1);
    }

    // An exception thrown by produce reaches the caller once the indices before it are consumed.
    void produceFailureIsRethrown() {
        bool thrown = false;
        PipelineTrace trace;
        try {
            trace = runTraced(1'000, -1, -1, 600);
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        QVERIFY(thrown);
    }

    // A consumer that throws stops the producer; the exception reaches the caller.
    void consumeFailureStopsTheProducer() {
        int produced = 0;
        bool thrown = false;
        try {
            runPipelined(
                10'000'000, [&](int) { return ++produced, true; },
                [&](int i) {
                    if (i == 5) throw std::runtime_error("consume failed");
                    return true;
                });
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QVERIFY(produced < 10'000'000);
    }
};

QTEST_GUILESS_MAIN(TestParallelRun)
#include "tst_ParallelRun.moc"
