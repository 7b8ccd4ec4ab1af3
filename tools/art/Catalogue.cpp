/*
 * Reads pictures.tsv into the list of image files to make, each with the pictures that belong in
 * it. A row of the table is a family: the words in its "for each" column expand to combinations of
 * values, and each combination fills in the name and sheet of one picture. Pictures that share a
 * sheet gather in one product, and products keep the order in which they first appear.
 */
#include "tools/art/Catalogue.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "tools/art/Text.h"

namespace art {
namespace {

using Table = std::vector<Values>;

/// A tab-separated file whose first line names the columns. Cells left off a row are empty.
Table readTable(const std::filesystem::path& path) {
    std::vector<std::string> columns;
    Table table;
    for (const std::string& line : split(readFile(path), '\n')) {
        // Skipped before the header is looked for, so remarks may stand above the column names.
        if (line.empty() || line.starts_with('#')) continue;
        std::vector<std::string> cells = split(line, '\t');
        if (columns.empty()) {
            columns = std::move(cells);
            continue;
        }
        if (cells.size() > columns.size()) {
            throw std::runtime_error(path.string() + ": too many cells in: " + line);
        }
        cells.resize(columns.size());
        Values& row = table.emplace_back();
        for (std::size_t i = 0; i < columns.size(); ++i) row[columns[i]] = cells[i];
    }
    return table;
}

/// The rows that one word of the "for each" column stands for.
Table rowsOf(const std::string& word, const std::filesystem::path& folder) {
    if (word.ends_with(".tsv")) return readTable(folder / word);

    // Otherwise it is name=a,b,c or name=first..last.
    const std::vector<std::string> sides = split(word, '=');
    if (sides.size() != 2) throw std::runtime_error("pictures.tsv: cannot make rows of " + word);
    const std::string& name = sides[0];
    const std::string& list = sides[1];
    Table rows;
    // "n=1..3" makes three rows, with n as 1, 2 and 3 and "last" as 3 in each. If the first number
    // is above the last there are no rows, and the family then has no pictures.
    if (const auto dots = list.find(".."); dots != std::string::npos) {
        const auto first = static_cast<int>(evaluate(list.substr(0, dots), {}));
        const auto last = static_cast<int>(evaluate(list.substr(dots + 2), {}));
        for (int n = first; n <= last; ++n) {
            rows.push_back({{name, std::to_string(n)}, {"last", std::to_string(last)}});
        }
    } else {
        for (const std::string& value : split(list, ',')) rows.push_back({{name, value}});
    }
    return rows;
}

/// Every combination of one row from each word. No words give one picture without values.
Table combinations(const std::string& words, const std::filesystem::path& folder) {
    // Starts with one empty row, because widening a table of no rows would give none.
    Table result(1);
    for (const std::string& word : split(words, ' ')) {
        const Table rows = rowsOf(word, folder);
        Table wider;
        // "a=1,2 b=x,y" gives 1x, 1y, 2x and 2y. insert() keeps what is already there, so where
        // two words set the same name the later word wins: after two ranges, "last" is that of the
        // second.
        for (const Values& sofar : result) {
            for (const Values& row : rows)
                wider.emplace_back(row).insert(sofar.begin(), sofar.end());
        }
        result = std::move(wider);
    }
    return result;
}

void place(Picture picture, const std::string& sheet, std::vector<Product>& products) {
    // A sheet of "-" gives the picture a file under its own name; otherwise "play" collects it
    // into play.png.
    const bool isSheet = sheet != "-";
    const std::string file = isSheet ? sheet + ".png" : picture.name;
    const auto found = std::ranges::find(products, file, &Product::file);
    Product& product =
        found != products.end() ? *found : products.emplace_back(Product{file, isSheet, {}});
    product.pictures.push_back(std::move(picture));
}

}  // namespace

std::vector<Product> readCatalogue(const std::filesystem::path& folder) {
    std::vector<Product> products;
    std::set<std::string> names;
    for (Values& family : readTable(folder / "pictures.tsv")) {
        for (const Values& values : combinations(family["for each"], folder)) {
            const std::string name = fillIn(family["name"], values);
            // Checked on the filled-in name and across all families, so two combinations of one
            // family clash too if the name leaves out the value that tells them apart.
            if (!names.insert(name).second) throw std::runtime_error(name + " is listed twice");
            place({name, family["source"], values}, fillIn(family["sheet"], values), products);
        }
    }
    return products;
}

std::filesystem::path frameListOf(std::filesystem::path imagePath) {
    return imagePath.replace_extension(".plist");
}

}  // namespace art
