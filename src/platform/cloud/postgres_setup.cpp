/*
 * Turns a StoreRules into one SQL script and runs it on a PostgreSQL server, leaving the tables,
 * functions and role of the cloud store in place. The script is built in the order the server
 * needs: tables, stage bounds and layout version, the role, the functions, and last the rights to
 * call them. The rules end up inside the database, the rank bounds as table rows and the other
 * limits as constants in the function text, so a changed rule has no effect there until the script
 * has run again. The connection is opened for the setup alone and closed at its end.
 */
#include "platform/cloud/postgres_setup.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "platform/cloud/cloud_backend.h"
#include "platform/cloud/libpq.h"

namespace hd::cloud {

namespace {

// Every function runs with a fixed search path (no object of another schema can stand in
// for one of ours), float text that reads back exactly, and a bounded lock wait.
constexpr const char* kFunctionSettings =
    "SET search_path = pg_catalog, pg_temp SET extra_float_digits = 3 SET lock_timeout = '2s'";

// Builds the VALUES rows of handduel_stage_bounds, one per element of maxRank, each with its
// bounds as a PostgreSQL array literal. The ranks 2, 1, -1, -1, -1, -1, -1 at s = 0 become (1,
// '{2,1,-1,-1,-1,-1,-1}'). maxRank must hold at least one row: an empty one gives an empty text,
// and VALUES with nothing after it is a syntax error that ends the setup.
std::string BoundRows(const StoreRules& rules) {
    std::vector<std::string> rows;
    // Stages count from 1 in the table and rows from 0 here, hence s + 1. handduel_apply makes the
    // same shift when it turns the node Stages/0 into stage 1. In the format string a doubled
    // brace prints as one, which gives the array literal its own braces.
    for (std::size_t s = 0; s < rules.maxRank.size(); ++s)
        rows.push_back(fmt::format("({}, '{{{}}}')", s + 1, fmt::join(rules.maxRank[s], ",")));
    return fmt::format("{}", fmt::join(rows, ","));
}

}  // namespace

// Returns the whole script without BEGIN or COMMIT, which the caller adds. Run over an existing
// store, it keeps the nodes, refills the bounds and replaces the functions. Limits from the rules
// become literals in the function bodies. With maxMergeWeight 100, a stored count of 250 weighs
// 100, so a mean rank of 2 met by a hand of rank 7 becomes (2 * 100 + 7) / 101, about 2.05; with a
// stored count of 4 it becomes (2 * 4 + 7) / 5 = 3.
std::string PostgresSetupSql(const StoreRules& rules) {
    // The search path in these settings leaves out the schema public, so the function bodies have
    // to name the store's tables and functions with public in front. A bare name would not be
    // found when the function runs.
    const std::string settings = kFunctionSettings;
    // One limit for two uses: handduel_read_tree gives a NULL value for a longer text, and
    // handduel_parse returns NULL for it, so the operations treat such a node as unreadable. It is
    // compared with octet_length, which counts bytes: a text of two-byte characters reaches it at
    // half as many characters.
    const std::string maxBytes = std::to_string(kMaxValueBytes);
    // The "C" collation orders paths by their bytes, and handduel_read_tree relies on it: '0'
    // follows '/', so the nodes below a/b lie between 'a/b/' and 'a/b0'. A language's collation
    // can order punctuation otherwise, and the range would then miss nodes. The CHECK on id holds
    // handduel_schema to a single row. The bounds are emptied before they are filled because the
    // new rules may have fewer rows, and a leftover higher stage would be chosen over the new last
    // row.
    std::string sql = R"SQL(
CREATE TABLE IF NOT EXISTS public.handduel_nodes (
    path TEXT COLLATE "C" PRIMARY KEY,
    value TEXT NOT NULL,
    version BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS public.handduel_schema (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    version INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS public.handduel_stage_bounds (
    stage INTEGER PRIMARY KEY,
    max_rank REAL[] NOT NULL);
DELETE FROM public.handduel_stage_bounds;
)SQL";
    // handduel_merge_lineup takes the row with the highest stage not above its own, so with 20
    // rows stage 35 uses row 20. It reads position i as bound[i + 1], since PostgreSQL arrays
    // count from 1. A bound of -1 refuses any hand at that position, because a rank must be at
    // least 0 and at most the bound.
    sql += "INSERT INTO public.handduel_stage_bounds (stage, max_rank) VALUES " + BoundRows(rules) + ";\n";
    // The stored version can only go up. With layout 2, a new store gets 2 and a stored 1 becomes
    // 2, while a stored 3 fails the WHERE and stays 3.
    sql += fmt::format(
        "INSERT INTO public.handduel_schema (id, version) VALUES (1, {0}) ON CONFLICT (id) DO UPDATE"
        " SET version = {0} WHERE public.handduel_schema.version < {0};\n",
        kPostgresLayoutVersion);
    // CREATE ROLE has no IF NOT EXISTS form, hence the block that looks in pg_roles first; a plain
    // CREATE ROLE would fail the second setup. The role has to exist before the REVOKE, which
    // names it. That REVOKE also takes back table rights the role may have been given between two
    // setups, so its way to the nodes is through the functions.
    sql += R"SQL(
DO $$ BEGIN
    IF NOT EXISTS (SELECT FROM pg_catalog.pg_roles WHERE rolname = 'handduel_game') THEN
        CREATE ROLE handduel_game NOLOGIN;
    END IF;
END $$;
REVOKE ALL ON public.handduel_nodes, public.handduel_schema, public.handduel_stage_bounds FROM PUBLIC, handduel_game;
)SQL";

    // The tables must come first, because PostgreSQL checks the body of a LANGUAGE sql function
    // when it is created. SECURITY DEFINER runs a function with its owner's rights, which is how a
    // role without table rights reaches the nodes. handduel_apply checks argument, operation and
    // path before it locks the row, then passes the parsed value to one helper; a NULL from the
    // helper means there is nothing to write. The helpers need no SECURITY DEFINER, since they run
    // inside handduel_apply as the owner. CREATE OR REPLACE cannot change a result type; that
    // takes a DROP first.
    sql += "CREATE OR REPLACE FUNCTION public.handduel_layout_version() RETURNS integer"
           " LANGUAGE sql STABLE SECURITY DEFINER " + settings +
           " AS $$ SELECT version FROM public.handduel_schema WHERE id = 1 $$;\n";

    // Values too large are not sent; the client leaves them out and says so.
    sql += "CREATE OR REPLACE FUNCTION public.handduel_read_tree(p text) RETURNS TABLE (node_path text, node_value text)"
           " LANGUAGE sql STABLE SECURITY DEFINER " + settings + " AS $$"
           " SELECT n.path, CASE WHEN octet_length(n.value) <= " + maxBytes + " THEN n.value END"
           " FROM public.handduel_nodes n"
           " WHERE n.path = p OR (n.path > p || '/' AND n.path < p || '0') ORDER BY n.path LIMIT 10000 $$;\n";

    // The stored text as JSON; NULL when absent or unreadable (the change replaces it).
    sql += "CREATE OR REPLACE FUNCTION public.handduel_parse(t text) RETURNS jsonb LANGUAGE plpgsql IMMUTABLE " +
           settings + " AS $$ BEGIN"
           " IF t IS NULL OR octet_length(t) > " + maxBytes + " THEN RETURN NULL; END IF;"
           " RETURN t::jsonb;"
           " EXCEPTION WHEN others THEN RETURN NULL;"
           " END $$;\n";

    // A name as the game stores it: cleaned (no control or direction characters, no space
    // at either end), 1 to maxNameCharacters characters.
    sql += fmt::format(
        "CREATE OR REPLACE FUNCTION public.handduel_valid_name(t text) RETURNS boolean LANGUAGE sql IMMUTABLE {0} AS $$"
        " SELECT t IS NOT NULL AND octet_length(t) <= {1} AND char_length(t) BETWEEN 1 AND {2}"
        " AND t !~ '[\\x01-\\x1f\\x7f-\\x9f\\u2028\\u2029\\u061c\\u200e\\u200f\\u202a-\\u202e\\u2066-\\u2069]'"
        " AND t !~ '^[\\s\\u00a0\\u1680\\u2000-\\u200b\\u202f\\u205f\\u2060\\u3000\\u3164\\ufeff]'"
        " AND t !~ '[\\s\\u00a0\\u1680\\u2000-\\u200b\\u202f\\u205f\\u2060\\u3000\\u3164\\ufeff]$' $$;\n",
        settings, 4 * rules.maxNameCharacters, rules.maxNameCharacters);

    // Merging one line-up into a stage node, as statistics::MergeLineUp does: the running
    // means in single precision, weighted by the stored count up to maxMergeWeight. A
    // line-up stronger than the stage allows is refused; a stored node that is not of the
    // stored shape or stronger than the stage allows is replaced.
    sql += fmt::format(R"SQL(
CREATE OR REPLACE FUNCTION public.handduel_merge_lineup(old jsonb, arg jsonb, stage_number integer) RETURNS jsonb
LANGUAGE plpgsql STABLE {0} AS $$
DECLARE
    bound real[];
    hands jsonb := arg -> 'hands';
    hand_count integer;
    ranks integer[] := '{{}}';
    highs integer[] := '{{}}';
    h jsonb;
    usable boolean := jsonb_typeof(old) IS NOT DISTINCT FROM 'object';
    p jsonb;
    n integer;
    b real;
    c real;
    result jsonb := '{{}}';
    rank real;
    high real;
    rate real;
BEGIN
    SELECT s.max_rank INTO bound FROM public.handduel_stage_bounds s WHERE s.stage <= stage_number
        ORDER BY s.stage DESC LIMIT 1;
    IF jsonb_typeof(hands) IS DISTINCT FROM 'array' OR jsonb_array_length(hands) > 7 THEN
        RAISE EXCEPTION 'handduel: a line-up is a list of at most 7 hands' USING ERRCODE = '22023';
    END IF;
    hand_count := jsonb_array_length(hands);
    FOR i IN 0 .. hand_count - 1 LOOP
        h := hands -> i;
        IF jsonb_typeof(h) IS DISTINCT FROM 'array' OR jsonb_array_length(h) <> 2
           OR jsonb_typeof(h -> 0) <> 'number' OR jsonb_typeof(h -> 1) <> 'number'
           OR (h ->> 0)::numeric % 1 <> 0 OR (h ->> 1)::numeric % 1 <> 0
           OR (h ->> 0)::numeric < 0 OR (h ->> 0)::numeric > bound[i + 1]::numeric
           OR (h ->> 1)::numeric < 0 OR (h ->> 1)::numeric > {1} THEN
            RAISE EXCEPTION 'handduel: hand % of the line-up is not one a player can hold at stage %', i, stage_number
                USING ERRCODE = '22023';
        END IF;
        ranks := ranks || (h ->> 0)::integer;
        highs := highs || (h ->> 1)::integer;
        IF i > 0 AND (ranks[i + 1] > ranks[i] OR (ranks[i + 1] = ranks[i] AND highs[i + 1] > highs[i])) THEN
            RAISE EXCEPTION 'handduel: the line-up is not ordered strongest first' USING ERRCODE = '22023';
        END IF;
    END LOOP;

    IF usable THEN
        usable := jsonb_typeof(old -> 'count') IS NOT DISTINCT FROM 'number'
            AND (old ->> 'count')::numeric BETWEEN 1 AND {2};
    END IF;
    FOR i IN 0 .. 6 LOOP
        EXIT WHEN NOT usable;
        p := old -> i::text;
        usable := jsonb_typeof(p) IS NOT DISTINCT FROM 'object'
            AND jsonb_typeof(p -> 'rank') IS NOT DISTINCT FROM 'number'
            AND jsonb_typeof(p -> 'high') IS NOT DISTINCT FROM 'number'
            AND jsonb_typeof(p -> 'rate') IS NOT DISTINCT FROM 'number';
        IF usable THEN
            usable := (p ->> 'rank')::numeric BETWEEN 0 AND greatest(bound[i + 1], 0)::numeric + 0.001
                AND (p ->> 'high')::numeric BETWEEN 0 AND {1}
                AND (p ->> 'rate')::numeric BETWEEN 0 AND CASE WHEN bound[i + 1] < 0 THEN 0 ELSE 1 END;
        END IF;
    END LOOP;

    IF NOT usable THEN
        FOR i IN 0 .. 6 LOOP
            result := result || jsonb_build_object(i::text, CASE WHEN i < hand_count
                THEN jsonb_build_object('rank', ranks[i + 1], 'high', highs[i + 1], 'rate', 1)
                ELSE jsonb_build_object('rank', 0, 'high', 0, 'rate', 0) END);
        END LOOP;
        RETURN result || jsonb_build_object('count', 1);
    END IF;

    n := trunc((old ->> 'count')::numeric)::integer;
    b := least(n, {3})::real;
    c := b + 1::real;
    FOR i IN 0 .. 6 LOOP
        p := old -> i::text;
        rank := (p ->> 'rank')::real;
        high := (p ->> 'high')::real;
        rate := (p ->> 'rate')::real;
        IF i < hand_count THEN
            rank := (rank * b + ranks[i + 1]::real) / c;
            high := (high * b + highs[i + 1]::real) / c;
            rate := (rate * b + 1::real) / c;
        ELSE
            rate := rate * b / c;
        END IF;
        result := result || jsonb_build_object(i::text, jsonb_build_object('rank', rank, 'high', high, 'rate', rate));
    END LOOP;
    RETURN result || jsonb_build_object('count', least({2}, n + 1));
END $$;
)SQL",
                       settings, rules.maxHigh, rules.maxCount, rules.maxMergeWeight);

    // Adding a name to the shared list, as names::AddName does; NULL: already listed.
    sql += fmt::format(R"SQL(
CREATE OR REPLACE FUNCTION public.handduel_register_name(old jsonb, arg jsonb) RETURNS jsonb
LANGUAGE plpgsql STABLE {0} AS $$
DECLARE
    v_name text := CASE WHEN jsonb_typeof(arg -> 'name') = 'string' THEN arg ->> 'name' END;
    list text[];
BEGIN
    IF NOT public.handduel_valid_name(v_name) THEN
        RAISE EXCEPTION 'handduel: not a player name' USING ERRCODE = '22023';
    END IF;
    SELECT coalesce(array_agg(e ORDER BY ord), '{{}}') INTO list
        FROM jsonb_array_elements_text(CASE WHEN jsonb_typeof(old -> 'Names') = 'array'
                                            AND jsonb_typeof(old) = 'object' THEN old -> 'Names' ELSE '[]' END)
             WITH ORDINALITY AS x(e, ord)
        WHERE public.handduel_valid_name(e);
    IF v_name = ANY (list) AND old -> 'Names' = to_jsonb(list) THEN RETURN NULL; END IF;
    IF NOT v_name = ANY (list) THEN list := list || v_name; END IF;
    IF cardinality(list) > {1} THEN list := list[cardinality(list) - {1} + 1 :]; END IF;
    RETURN CASE WHEN jsonb_typeof(old) = 'object' THEN old ELSE '{{}}' END || jsonb_build_object('Names', to_jsonb(list));
END $$;
)SQL",
                       settings, rules.maxNames);

    // Putting a player's score on a leaderboard, as leaderboard::MergeScore does; NULL:
    // nothing changes.
    sql += fmt::format(R"SQL(
CREATE OR REPLACE FUNCTION public.handduel_submit_score(old jsonb, arg jsonb) RETURNS jsonb
LANGUAGE plpgsql STABLE {0} AS $$
DECLARE
    v_player text := CASE WHEN jsonb_typeof(arg -> 'player') = 'string' THEN arg ->> 'player' END;
    v_name text := CASE WHEN jsonb_typeof(arg -> 'name') = 'string' THEN arg ->> 'name' END;
    v_score numeric := CASE WHEN jsonb_typeof(arg -> 'score') = 'number' THEN (arg ->> 'score')::numeric END;
    v_after jsonb;
BEGIN
    IF v_player IS NULL OR v_player !~ '^[0-9a-f]{{32}}$' THEN
        RAISE EXCEPTION 'handduel: not a player id' USING ERRCODE = '22023';
    END IF;
    IF NOT public.handduel_valid_name(v_name) THEN
        RAISE EXCEPTION 'handduel: not a player name' USING ERRCODE = '22023';
    END IF;
    IF v_score IS NULL OR v_score % 1 <> 0 OR v_score < 1 OR v_score > {1} THEN
        RAISE EXCEPTION 'handduel: not a score a match can pay' USING ERRCODE = '22023';
    END IF;
    WITH raw AS (
        SELECT CASE WHEN jsonb_typeof(x -> 'Id') = 'string' THEN x ->> 'Id' END AS id,
               CASE WHEN jsonb_typeof(x -> 'Name') = 'string' THEN x ->> 'Name' END AS nm,
               CASE WHEN jsonb_typeof(x -> 'Score') = 'number' THEN (x ->> 'Score')::numeric END AS sc
        FROM jsonb_array_elements(CASE WHEN jsonb_typeof(old) = 'object' AND jsonb_typeof(old -> 'Scores') = 'array'
                                       THEN old -> 'Scores' ELSE '[]' END) AS e(x)
        WHERE jsonb_typeof(x) = 'object'),
    valid AS (
        SELECT id, nm, sc FROM raw
        WHERE id ~ '^[0-9a-f]{{32}}$' AND public.handduel_valid_name(nm) AND sc % 1 = 0 AND sc BETWEEN 1 AND {1}
        UNION ALL SELECT v_player, v_name, v_score),
    best AS (
        -- One entry per player: its best score, under the name it last submitted with.
        SELECT id, CASE WHEN id = v_player THEN v_name ELSE (array_agg(nm ORDER BY sc DESC))[1] END AS nm,
               max(sc) AS sc
        FROM valid GROUP BY id),
    ranked AS (
        SELECT * FROM best ORDER BY sc DESC, nm COLLATE "C", id COLLATE "C" LIMIT {2})
    SELECT jsonb_agg(jsonb_build_object('Id', id, 'Name', nm, 'Score', sc) ORDER BY sc DESC, nm COLLATE "C", id COLLATE "C")
        INTO v_after FROM ranked;
    IF old IS NOT DISTINCT FROM jsonb_build_object('Scores', v_after) THEN RETURN NULL; END IF;
    RETURN jsonb_build_object('Scores', v_after);
END $$;
)SQL",
                       settings, rules.maxScore, rules.leaderboardSize);

    // The one function that changes nodes: the operation's node under its row lock, from
    // read to write. Returns whether the node changed and its value afterwards.
    sql += fmt::format(R"SQL(
CREATE OR REPLACE FUNCTION public.handduel_apply(op text, p text, arg text, OUT changed boolean, OUT value text)
LANGUAGE plpgsql SECURITY DEFINER {0} AS $$
DECLARE
    a jsonb;
    stage_number integer;
    old_text text;
    old jsonb;
    result jsonb;
    row_found boolean;
BEGIN
    IF arg IS NULL OR octet_length(arg) > 4096 THEN
        RAISE EXCEPTION 'handduel: the argument is missing or too large' USING ERRCODE = '22023';
    END IF;
    a := public.handduel_parse(arg);
    IF jsonb_typeof(a) IS DISTINCT FROM 'object' THEN
        RAISE EXCEPTION 'handduel: the argument is not a JSON object' USING ERRCODE = '22023';
    END IF;
    IF op = 'merge_lineup' THEN
        IF p !~ '^DeckData/RankRange_[1-6]/Stages/(0|[1-9][0-9]{{0,5}})$' THEN
            RAISE EXCEPTION 'handduel: not a stage node' USING ERRCODE = '22023';
        END IF;
        stage_number := substring(p from '[0-9]+$')::integer + 1;
        IF stage_number > {1} THEN
            RAISE EXCEPTION 'handduel: not a stage node' USING ERRCODE = '22023';
        END IF;
    ELSIF op = 'register_name' THEN
        IF p <> 'NameData/RankRange_1' THEN
            RAISE EXCEPTION 'handduel: not the name list' USING ERRCODE = '22023';
        END IF;
    ELSIF op = 'submit_score' THEN
        IF p !~ '^Leaderboards/[A-Za-z0-9_-]{{1,64}}$' THEN
            RAISE EXCEPTION 'handduel: not a leaderboard' USING ERRCODE = '22023';
        END IF;
    ELSE
        RAISE EXCEPTION 'handduel: no operation %', left(op, 32) USING ERRCODE = '22023';
    END IF;

    -- Twice at most: a node another session created between the read and the insert is
    -- read again under its lock.
    FOR attempt IN 1 .. 2 LOOP
        SELECT n.value INTO old_text FROM public.handduel_nodes n WHERE n.path = p FOR UPDATE;
        row_found := FOUND;
        old := public.handduel_parse(old_text);
        result := CASE op
            WHEN 'merge_lineup' THEN public.handduel_merge_lineup(old, a, stage_number)
            WHEN 'register_name' THEN public.handduel_register_name(old, a)
            ELSE public.handduel_submit_score(old, a) END;
        IF result IS NULL THEN
            changed := false;
            value := old_text;
            RETURN;
        END IF;
        changed := true;
        value := result::text;
        IF row_found THEN
            UPDATE public.handduel_nodes n SET value = handduel_apply.value,
                version = CASE WHEN n.version BETWEEN 1 AND 4611686018427387903 THEN n.version + 1 ELSE 1 END
                WHERE n.path = p;
            RETURN;
        END IF;
        INSERT INTO public.handduel_nodes (path, value, version) VALUES (p, handduel_apply.value, 1)
            ON CONFLICT (path) DO NOTHING;
        IF FOUND THEN RETURN; END IF;
    END LOOP;
    RAISE EXCEPTION 'handduel: the node % kept changing', p USING ERRCODE = '40001';
END $$;
)SQL",
                       settings, rules.maxStages);

    // PostgreSQL lets PUBLIC execute a new function by default, so that right is taken away before
    // the three functions the game calls are granted. The others are reached from within
    // handduel_apply, which runs as the owner. A function added above has to join the REVOKE list,
    // or other roles could call it. handduel_apply is named by its three inputs, as OUT parameters
    // are not part of a function's identity.
    sql += R"SQL(
REVOKE ALL ON FUNCTION public.handduel_layout_version(), public.handduel_read_tree(text), public.handduel_parse(text),
    public.handduel_valid_name(text), public.handduel_merge_lineup(jsonb, jsonb, integer),
    public.handduel_register_name(jsonb, jsonb), public.handduel_submit_score(jsonb, jsonb),
    public.handduel_apply(text, text, text) FROM PUBLIC;
GRANT USAGE ON SCHEMA public TO handduel_game;
GRANT EXECUTE ON FUNCTION public.handduel_layout_version(), public.handduel_read_tree(text),
    public.handduel_apply(text, text, text) TO handduel_game;
)SQL";
    return sql;
}

// Connects, sends the script in a single call and closes the connection, at the end on success and
// inside fail otherwise. It blocks the calling thread until the server has answered.
void SetUpPostgresStore(const std::string& location, const StoreRules& rules) {
    // The location may carry a password, so this form of it is the one put into the error messages
    // below.
    const std::string redacted = RedactedLocation(location);
    // libpq returns null here only when it cannot allocate the connection. Any other failure gives
    // an object with a bad status, which still has to be finished.
    PGconn* conn = Pq().connectdb(location.c_str());
    // Ends the setup on an error: reads the reason, closes the connection and throws. It never
    // returns, so the code after a call to it runs only on success, and it must be called while
    // conn is still open.
    auto fail = [&](const std::string& what) {
        // The reason is copied into a string because libpq owns the text and frees it with the
        // connection. libpq ends its messages with a newline, which is trimmed next.
        std::string why = conn ? Pq().errorMessage(conn) : "out of memory";
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        // finish accepts null, so the out-of-memory case needs no branch of its own. Closing the
        // connection also makes the server roll back a transaction that a failed script left open.
        Pq().finish(conn);
        throw BackendError(what + " (" + redacted + "): " + why);
    };
    if (!conn || Pq().status(conn) != CONNECTION_OK) fail("cannot connect to set up the cloud store");
    // On an existing store, IF NOT EXISTS raises a notice for each table it skips, and libpq
    // prints notices to stderr unless a processor takes them.
    Pq().setNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    // The server drops the rest of a text sent in one exec at the first failing statement, so
    // COMMIT is not reached and no half of a layout stays behind. Creating roles and granting
    // rights are part of the transaction in PostgreSQL too.
    const std::string sql = "BEGIN;\n" + PostgresSetupSql(rules) + "\nCOMMIT;";
    PGresult* result = Pq().exec(conn, sql.c_str());
    // exec returns the result of the last command that ran: that of COMMIT when all went well,
    // otherwise the error of the statement that failed. A null result reads as a fatal error.
    const bool ok = Pq().resultStatus(result) == PGRES_COMMAND_OK;
    // Cleared before fail can throw, or the result would leak. The connection keeps its own copy
    // of the error text for fail to read.
    Pq().clear(result);
    if (!ok) fail("cannot set up the cloud store");
    Pq().finish(conn);
}

}  // namespace hd::cloud
