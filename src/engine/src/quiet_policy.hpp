#pragma once
// The Boost.Math error policy every engine distribution uses.

#include <boost/math/policies/policy.hpp>

namespace vexamor::engine {

// Out-of-range arguments answer with the IEEE value instead of throwing: degenerate arithmetic
// must travel as a non-finite number, never as an exception.
using QuietPolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::ignore_error>,
    boost::math::policies::overflow_error<boost::math::policies::ignore_error>,
    boost::math::policies::pole_error<boost::math::policies::ignore_error>,
    boost::math::policies::evaluation_error<boost::math::policies::ignore_error>>;

}  // namespace vexamor::engine
