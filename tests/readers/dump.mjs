// Reads a table with the npm package mdb-reader and writes it the way `ostrevan-mdb dump` does:
// JSON Lines, the column names first, then one array per row in the reader's order.
//   node dump.mjs FILE TABLE            the table
//   node dump.mjs FILE TABLE --types    a line of mdb-reader's column types before the names
//   node dump.mjs FILE                  the user table names, one a line
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const [file, tableName, option] = process.argv.slice(2);
const reader = new MDBReader(readFileSync(file));

if (tableName === undefined) {
  for (const name of reader.getTableNames()) process.stdout.write(name + "\n");
  process.exit(0);
}

const table = reader.getTable(tableName);
const columns = table.getColumns();

// Plain decimal text with exactly `scale` digits after the point.
function fixedScale(text, scale) {
  let negative = text.startsWith("-");
  let digits = negative ? text.slice(1) : text;
  let [whole, fraction = ""] = digits.split(".");
  fraction = (fraction + "0".repeat(scale)).slice(0, scale);
  whole = whole.replace(/^0+(?=\d)/, "") || "0";
  const body = scale > 0 ? whole + "." + fraction : whole;
  if (/^[0.]*$/.test(body)) negative = false;
  return (negative ? "-" : "") + body;
}

function formatDate(date) {
  const iso = date.toISOString();  // YYYY-MM-DDTHH:MM:SS.mmmZ
  return iso.endsWith("Z") ? iso.slice(0, -1) : iso;
}

function convert(column, value) {
  if (value === null || value === undefined) return null;
  switch (column.type) {
    case "currency": return fixedScale(String(value), 4);
    case "numeric": return fixedScale(String(value), column.scale ?? 0);
    case "datetime": return formatDate(value);
    case "binary":
    case "ole": return Buffer.from(value).toString("hex");
    case "repid": {
      const text = String(value).toUpperCase();
      return text.startsWith("{") ? text : "{" + text + "}";
    }
    default: return value;
  }
}

const out = [];
if (option === "--types") out.push(JSON.stringify(columns.map((c) => c.type)));
out.push(JSON.stringify(columns.map((c) => c.name)));
for (const row of table.getData()) {
  out.push(JSON.stringify(columns.map((c) => convert(c, row[c.name]))));
}
process.stdout.write(out.join("\n") + "\n");
