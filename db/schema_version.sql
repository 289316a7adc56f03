-- The schema version of an account set or the catalogue: one row per change of the program's
-- list of schema changes (src/data/sets/SchemaChanges.cpp), written when the change was applied
-- (or, for a database made before this table, found already there). The version is MAX(NUM).
-- Everyone may read it, so that a client whose database user has no other right on a new table
-- still learns that its set needs an upgrade on the server.
CREATE TABLE SCHEMAVERSION (
    NUM INTEGER NOT NULL PRIMARY KEY,
    APPLIED TIMESTAMP NOT NULL,
    NOTE VARCHAR(200)
);

GRANT SELECT ON SCHEMAVERSION TO PUBLIC;
