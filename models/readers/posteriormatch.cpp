/*
 * Matches the summary of a posteriors file to models by N and K. A model the user named and a
 * search through all of them go through the same test, so naming a model does not loosen it. The
 * outcome is returned as places in the list, a problem or a note; no model is changed here.
 */
#include "posteriormatch.h"

#include "number.h"
#include "posteriors.h"

#include <cmath>

bool posteriorsFit(const Candidate& model, const ClassQuality& quality)
{
    // An N or K that does not read as a whole count leaves its optional empty, and such a model
    // fits no file.
    const auto n = readWholeCount(model.n).value, k = readWholeCount(model.k).value;
    // Three frequencies printed to one decimal allow about 0.15, so cases of 149.9 fit N = 150.
    return n && k && std::size_t(*k) == quality.classes &&
           std::abs(double(*n) - quality.cases) <= quality.casesRounding;
}

std::string casesAndClasses(const ClassQuality& quality)
{
    return "N = " + casesText(quality.cases) + " and K = " + std::to_string(quality.classes);
}

PosteriorTarget modelsForPosteriors(const std::vector<Candidate>& models,
                                    const ClassQuality& quality, std::optional<std::size_t> chosen)
{
    PosteriorTarget target;
    // Tested before the choice, so a one-class file gets this note even when the named model does
    // not exist.
    if (quality.classes < 2) {
        target.note = "holds one class: a one-class model has no classification to judge, so it "
                      "is given to no model";
        return target;
    }
    if (chosen) {
        // The bound must be tested before the next branch indexes. Places count from 0 but
        // messages from 1: place 3 among 3 models is reported as model 4.
        if (*chosen >= models.size()) {
            target.problem = "there is no model " + std::to_string(*chosen + 1) + " (there are " +
                             std::to_string(models.size()) + ")";
        } else if (const Candidate& model = models[*chosen]; !posteriorsFit(model, quality)) {
            target.problem = "holds the posteriors of " + casesAndClasses(quality) +
                             ", but model " + std::to_string(*chosen + 1) + " has N = " +
                             (model.n.empty() ? std::string("(none)") : model.n) + " and K = " +
                             (model.k.empty() ? std::string("(none)") : model.k) +
                             "; they are not attached";
        } else {
            target.rows.push_back(*chosen);
        }
        return target;
    }
    for (std::size_t m = 0; m < models.size(); ++m) {
        if (posteriorsFit(models[m], quality))
            target.rows.push_back(m);
    }
    // An empty list of models ends here too.
    if (target.rows.empty())
        target.problem = "no model has " + casesAndClasses(quality) +
                         ", the cases and classes of these posteriors";
    return target;
}
