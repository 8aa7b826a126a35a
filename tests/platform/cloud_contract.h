// The contract every cloud backend keeps, as a test suite parameterised over backends.
// A backend joins it with one line in a test file of its own:
//   INSTANTIATE_TEST_SUITE_P(Name, CloudContract, ::testing::Values(ContractBackend{...}),
//                            ContractBackendName);
// Each test asks for a fresh store and opens its connections with OpenBackend on the
// location it gets, so the location's parsing is under test as well. Every test keeps to
// paths under a root of its own, so a backend may hand out one shared store.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "platform/cloud/cloud_backend.h"

namespace hd::test {

struct ContractBackend {
    std::string name;
    // The location of an empty store (or one shared by the tests; see above). Called once
    // per test; a backend whose server is unavailable fails the test, never skips it.
    std::function<std::string()> freshStoreLocation;
};

inline void PrintTo(const ContractBackend& backend, std::ostream* out) { *out << backend.name; }

inline std::string ContractBackendName(const ::testing::TestParamInfo<ContractBackend>& info) {
    return info.param.name;
}

class CloudContract : public ::testing::TestWithParam<ContractBackend> {
protected:
    void SetUp() override;

    // A new connection to this test's store, its tables laid out.
    std::unique_ptr<cloud::Backend> Connect() const;
    // `relative` under this test's own root ("<root>/relative").
    std::string PathOf(const std::string& relative) const { return root + "/" + relative; }

    std::string location;
    std::string root;  // unique to the test
};

}  // namespace hd::test
