#!/usr/bin/env bash
# Builds the account-set template and the catalogue from the scripts beside this file with the
# embedded Firebird engine (isql-fb, no server) and checks them.
#
#   db/check_schema.sh OUTPUT_DIR
#
# Leaves OUTPUT_DIR/ziZido.FDB and OUTPUT_DIR/MUTILDB.FDB as built (untouched by the checks, which
# run on copies in OUTPUT_DIR/scratch). Exits non-zero when a script fails or a check fails.
# ISQL may name another isql binary.

# shellcheck disable=SC2015,SC2317  # pass/fail always succeed; helpers are called indirectly
set -u
if [ $# -ne 1 ]; then
    echo "usage: $0 OUTPUT_DIR" >&2
    exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
out=$1
isql=${ISQL:-isql-fb}
mkdir -p "$out/scratch" || exit 2
out=$(cd "$out" && pwd)
tpl=$out/ziZido.FDB
cat=$out/MUTILDB.FDB
rm -f "$tpl" "$cat" "$out"/scratch/*.FDB

failures=0
pass() { echo "ok   $*"; }
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

sqlquote() { printf "'%s'" "${1//\'/\'\'}"; }

# Runs SQL text on a database; prints stdout, errors go to stderr.
run() { printf '%s\n' "$2" | "$isql" -q -ch UTF8 "$1"; }

# The single value(s) a query prints, blanks trimmed, one per line.
val() { printf 'SET HEADING OFF;\n%s\n' "$2" | "$isql" -q -ch "${3:-UTF8}" "$1" 2>&1 | sed -e 's/^ *//' -e 's/ *$//' -e '/^$/d'; }

# --------------------------------------------------------------------------------------------
# 1. Script format: what the program's builder accepts.
# --------------------------------------------------------------------------------------------
for f in "$here"/catalogue.sql "$here"/template_*.sql; do
    name=$(basename "$f")
    code=$(grep -v -E '^[[:space:]]*(--.*)?$' "$f")
    bad=$(printf '%s\n' "$code" | grep -n -i -E \
        '^[[:space:]]*(SET[[:space:]]|COMMIT|ROLLBACK|CONNECT|SHOW[[:space:]]|INPUT[[:space:]]|OUTPUT[[:space:]]|CREATE[[:space:]]+DATABASE|(CREATE|ALTER|RECREATE)([[:space:]]+OR[[:space:]]+ALTER)?[[:space:]]+(TRIGGER|PROCEDURE))' || true)
    [ -z "$bad" ] && pass "$name: no isql commands, transactions, triggers or procedures" ||
        fail "$name: forbidden statement: $bad"
    bad=$(printf '%s\n' "$code" | grep -n -E -e '/\*' -e '--' || true)
    [ -z "$bad" ] && pass "$name: comments only as whole lines" || fail "$name: inline comment: $bad"
    last=$(printf '%s\n' "$code" | tail -n 1)
    [[ "$last" =~ \;[[:space:]]*$ ]] && pass "$name: last statement ends with ;" ||
        fail "$name: text after the last ';': $last"
    # Cut as the builder cuts (a statement ends at a line ending in ';') and check that every
    # piece is whole: quotes and parentheses balanced.
    bad=$(printf '%s\n' "$code" | awk '
        { stmt = stmt $0 "\n" }
        /;[ \t]*$/ {
            s = stmt; q = gsub(/\x27/, "", s); s = stmt; o = gsub(/\(/, "", s); s = stmt; c = gsub(/\)/, "", s)
            if (q % 2 != 0 || o != c) print "statement ending at code line " NR " is cut"
            stmt = ""
        }')
    [ -z "$bad" ] && pass "$name: every statement is whole when cut at ';' line ends" || fail "$name: $bad"
    iconv -f UTF-8 -t UTF-8 "$f" >/dev/null 2>&1 && pass "$name: UTF-8" || fail "$name: not UTF-8"
done

# --------------------------------------------------------------------------------------------
# 2. Build, as the builder does: UNICODE_FSS, page size 8192, template scripts in name order.
# --------------------------------------------------------------------------------------------
build() { # database, scripts...
    local db=$1
    shift
    printf 'CREATE DATABASE %s PAGE_SIZE 8192 DEFAULT CHARACTER SET UNICODE_FSS;\n' "$(sqlquote "$db")" |
        "$isql" -q || return 1
    local s
    for s in "$@"; do
        "$isql" -q -bail -ch UTF8 -i "$s" "$db" || {
            echo "script $(basename "$s") failed" >&2
            return 1
        }
    done
}
if build "$tpl" "$here"/template_*.sql; then pass "template builds"; else
    fail "template builds"
    exit 1
fi
if build "$cat" "$here"/catalogue.sql; then pass "catalogue builds"; else
    fail "catalogue builds"
    exit 1
fi
t=$out/scratch/template.FDB
c=$out/scratch/catalogue.FDB
cp "$tpl" "$t" && cp "$cat" "$c" || exit 2

# --------------------------------------------------------------------------------------------
# 3. Tables and columns. Types: t<n> VARCHAR(n), n NUMERIC(18,4), i INTEGER, b BOOLEAN, d DATE,
#    blob, auto (INTEGER filled in by the database). Widths below the stated ones are the
#    index-key reductions, see template_1_schema.sql.
# --------------------------------------------------------------------------------------------
expected_columns() {
    local S="INPUTDATE:t1000 LASTDATE:t1000 OPERMAN:t1000"
    local P="SPNAME:t1000 SPKG:t1000 SPDW:t1000 SPSN:t1000 SPPINPAI:t1000 SPCOLOR:t1000"
    local F="FIELD2:t200 FIELD3:t200 FIELD4:t200 FIELD5:t200"
    local L="FIELD1_2:t200 FIELD2_2:t200 FIELD3_2:t200 FIELD4_2:t200 FIELD5_2:t200"
    local H="DDATE:d BILLMAN:t200 BILLNOTE:t500 ISSH:b ISPRINT:b $S SHMAN:t1000 MYBILLCODE:t200"
    local C="ID:auto PARENTID:i CLASSNAME:t500"
    cat <<EOF
ZLSPINFO SPCODE:t679 SPNAME:t1000 SPPINPAI:t1000 SPCOLOR:t1000 SPKG:t1000 SPSN:t1000 CLASSID:i SPDW:t1000 SPINPRICE:n SPOUTPRICE:n SPNOTE:t1000 $S SPSTATE:b SPLOW:n SPHI:n IMCODE:t1000 SPFIELD1:t200 SPFIELD2:t200 SPFIELD3:t200 SPFIELD4:t200 SPFIELD5:t200
ZLCUSTOM CUSCODE:t679 CUSNAME:t1000 CUSADDR:t1000 CUSPHONE:t1000 CUSEMAIL:t1000 CUSURL:t1000 CUSFAX:t1000 CUSNOTE:t1000 CUSBANK:t1000 CUSACCNO:t1000 CUSTAXNO:t1000 CUSSTATE:b $S YSMONEY:n YFMONEY:n CLASSID:i CUSMAN:t1000 IMCODE:t1000 CUSFIELD1:t200 CUSFIELD2:t200 CUSFIELD3:t200 CUSFIELD4:t200 CUSFIELD5:t200
ZLEMPLOYEE EMPCODE:t679 EMPNAME:t1000 EMPSEX:t10 EMPPHONE:t1000 EMPADDR:t1000 EMPINDATE:d EMPNOTE:t1000 EMPSTATE:b $S CLASSID:i IMCODE:t1000
ZLCKINFO CKNAME:t500 ADDR:t500 CKMAN:t500 CKPHONE:t500 CKSTATE:b CKNOTE:t500 INPUTDATE:t500 LASTDATE:t500 OPERMAN:t500
ZLTYPE ID:auto TYPENAME:t1000 TYPE:i
ZLSPCLASS $C
ZLCUSTOMCLASS $C
ZLEMPLOYEECLASS $C
BUSBILL BILLCODE:t541 DDATE:d BILLMAN:t1000 CUSCODE:t679 CUSNAME:t1000 CUSADDR:t1000 CUSPHONE:t1000 CUSMAN:t1000 DBILLCODE:t1000 BILLMONEY:n BILLQTY:n YHMONEY:n YSMONEY:n GETEDMONEY:n BILLNOTE:t1000 ISSH:b ISPRINT:b $S FPCODE:t1000 SHMAN:t1000 MONEYTYPE:t1000 SHTYPE:t1000 WLMONEY:n BILLTYPE:t542 ISOVER:b MYBILLCODE:t1000 CARNO:t1000 CKNAME:t200 $F
BUSBILL_2 BILLCODE:t541 SH:i SPCODE:t679 $P SPPRICE:n SPQTY:n JK:n JKPRICE:n SPMONEY:n SPNOTE:t1000 SPINPRICE:n SPINMONEY:n $L
DBBILL BILLCODE:t50 $H OUTCK:t200 INCK:t200 BILLMONEY:n BILLQTY:n $F
DBBILL_2 BILLCODE:t541 SH:i SPCODE:t679 $P SPPRICE:n SPQTY:n SPMONEY:n SPNOTE:t1000 $L
PDBILL BILLCODE:t50 $H CKNAME:t200 $F
PDBILL_2 BILLCODE:t541 SH:i SPCODE:t679 $P SPSYSQTY:n SPPDQTY:n SPQTY:n SPNOTE:t1000 $L
STOCKINFO CKNAME:t200 SPCODE:t344 SPNAME:t500 SPKG:t500 SPDW:t500 SPSN:t500 SPPINPAI:t500 SPCOLOR:t500 SPQTY:n SPPRICE:n
ZLUSERINFO USERCODE:t200 USERNAME:t1000 USERPASSWORD:t1000 USERNOTE:t1000 USESTATE:i USERWENTI:t1000 USERDAAN:t1000
ZLFUNMODULE MAINKEY:i UPKEY:i MODULEENNAME:t100 MODULECHNAME:t200 IFFORM:i
ZLUSERMODULE USERCODE:t200 MAINKEY:i UPKEY:i MODULEENNAME:t100 MODULECHNAME:t200 IFFORM:i CANPOP:i
ZLCOMPANY COMPANYNAME:t1000 COMPANYADDR:t1000 COMPANYPHONE:t1000 COMPANYFAX:t1000 COMPANYMAN:t1000 COMPANYEMAIL:t1000 COMPANYURL:t1000 COMPANYNOTE:t1000 COMPANYYB:t1000
SYSFIELDINFO FTABLENAME:t100 FFIELDNAME:t100 SHOWNAME:t200 FLAG:t20
REPORTS REPORTNAME:t500 ISVISIBLE:b REPORTOBJ:blob ORDERNO:i TYPE:i
TABLE_EX2 FIELD01:auto FIELD02:t500 FIELD03:t500 FIELD04:t500 FIELD05:t500 FIELD06:t500 FIELD07:t500 FIELD08:t500 FIELD09:t500 FIELD10:t500
EOF
}
expected_catalogue() {
    cat <<EOF
MUTILDBTABLE ID:auto DBNAME:t1000 DBPWD:t1000 DBDATE:d DBNOTE:t1000 UID:i
ZLCUSTOM IID:i UKEY:t500
EOF
}
actual_columns() {
    val "$1" "SELECT TRIM(rf.RDB\$RELATION_NAME) || ' ' || TRIM(rf.RDB\$FIELD_NAME) || ':' ||
  CASE
    WHEN rf.RDB\$IDENTITY_TYPE IS NOT NULL THEN 'auto'
    WHEN f.RDB\$FIELD_TYPE = 37 THEN 't' || f.RDB\$CHARACTER_LENGTH
    WHEN f.RDB\$FIELD_TYPE = 16 AND f.RDB\$FIELD_SUB_TYPE = 1 AND f.RDB\$FIELD_PRECISION = 18
         AND f.RDB\$FIELD_SCALE = -4 THEN 'n'
    WHEN f.RDB\$FIELD_TYPE = 8 AND f.RDB\$FIELD_SCALE = 0 THEN 'i'
    WHEN f.RDB\$FIELD_TYPE = 23 THEN 'b'
    WHEN f.RDB\$FIELD_TYPE = 12 THEN 'd'
    WHEN f.RDB\$FIELD_TYPE = 261 THEN 'blob'
    ELSE 'type' || f.RDB\$FIELD_TYPE END
FROM RDB\$RELATION_FIELDS rf JOIN RDB\$FIELDS f ON f.RDB\$FIELD_NAME = rf.RDB\$FIELD_SOURCE
JOIN RDB\$RELATIONS r ON r.RDB\$RELATION_NAME = rf.RDB\$RELATION_NAME
WHERE COALESCE(r.RDB\$SYSTEM_FLAG, 0) = 0;" | sort
}
compare_columns() { # label, db, expected-function
    local want have
    want=$($3 | awk '{ for (i = 2; i <= NF; i++) print $1 " " $i }' | sort)
    have=$(actual_columns "$2")
    if [ "$want" = "$have" ]; then
        pass "$1: every table and column with its type ($(printf '%s\n' "$have" | wc -l) columns)"
    else
        fail "$1: columns differ (< expected, > database):"
        diff <(printf '%s\n' "$want") <(printf '%s\n' "$have") | grep '^[<>]'
    fi
}
compare_columns "template" "$t" expected_columns
compare_columns "catalogue" "$c" expected_catalogue

# --------------------------------------------------------------------------------------------
# 4. Behaviour the program relies on. Each case: description | SQL | expected output.
# --------------------------------------------------------------------------------------------
check_values() { # database, charset; cases on stdin
    local db=$1 cs=$2 desc sql want have
    while IFS='|' read -r desc sql want; do
        [ -z "$desc" ] && continue
        have=$(val "$db" "$sql" "$cs" | paste -sd' ' | tr -s ' ')
        [ "$have" = "$want" ] && pass "$desc" || fail "$desc: expected [$want], got [$have]"
    done
}

long() { # n copies of a character, quoted
    local s
    s=$(printf "%${1}s" "" | sed "s/ /$2/g")
    printf "'%s'" "$s"
}

check_values "$t" UTF8 <<EOF
class insert with ParentID and CLASSNAME only gets an ID (products)|INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, '五金工具'); SELECT COUNT(*) FROM ZLSPCLASS WHERE ID IS NOT NULL AND ID > 0 AND CLASSNAME = '五金工具';|1
class insert gets an ID (partners, departments)|INSERT INTO ZLCUSTOMCLASS (PARENTID, CLASSNAME) VALUES (0, '客户'); INSERT INTO ZLEMPLOYEECLASS (PARENTID, CLASSNAME) VALUES (0, '销售部'); SELECT (SELECT MIN(ID) FROM ZLCUSTOMCLASS) + (SELECT MIN(ID) FROM ZLEMPLOYEECLASS) FROM RDB\$DATABASE;|2
second class gets the next ID|INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) SELECT ID, '扳手' FROM ZLSPCLASS WHERE CLASSNAME = '五金工具'; SELECT MAX(ID) - MIN(ID) FROM ZLSPCLASS;|1
log row and pick-list entry get their keys|INSERT INTO TABLE_EX2 (FIELD02, FIELD03, FIELD04) VALUES ('admin', '2024-03-05 10:00:00', '登录'); INSERT INTO ZLTYPE (TYPENAME, "TYPE") VALUES ('红色', 1); SELECT COUNT(*) FROM TABLE_EX2 WHERE FIELD01 > 0;|1
bill date: first 7 and 4 characters give yyyy-mm and yyyy|INSERT INTO BUSBILL (BILLCODE, DDATE, BILLTYPE) VALUES ('CK.20240305-00001', '2024-03-05', 'CK'); SELECT LEFT(DDATE, 7), LEFT(DDATE, 4) FROM BUSBILL WHERE BILLCODE = 'CK.20240305-00001';|2024-03 2024
new bill header is a draft, unprinted, unsettled|SELECT ISSH, ISPRINT, ISOVER FROM BUSBILL WHERE BILLCODE = 'CK.20240305-00001';|<false> <false> <false>
NUMERIC(18,4) keeps 12345678901234.5678 and its negative|UPDATE BUSBILL SET BILLMONEY = 12345678901234.5678, YSMONEY = -12345678901234.5678 WHERE BILLCODE = 'CK.20240305-00001'; SELECT CAST(BILLMONEY AS VARCHAR(30)), CAST(YSMONEY AS VARCHAR(30)) FROM BUSBILL WHERE BILLCODE = 'CK.20240305-00001';|12345678901234.5678 -12345678901234.5678
Chinese text round-trips|INSERT INTO ZLCKINFO (CKNAME, CKNOTE) VALUES ('澄岚一号仓', '东莞·松山湖「测试」'); SELECT CKNOTE, CHAR_LENGTH(CKNOTE) FROM ZLCKINFO WHERE CKNAME = '澄岚一号仓';|东莞·松山湖「测试」 10
longest product code (679 Chinese characters) is accepted|INSERT INTO ZLSPINFO (SPCODE) VALUES ($(long 679 码)); INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE) VALUES ($(long 541 单), 1, $(long 679 码)); SELECT CHAR_LENGTH(SPCODE) FROM ZLSPINFO;|679
longest stock key (200 + 344 Chinese characters) is accepted|INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ($(long 200 仓), $(long 344 码), -1.5); SELECT CHAR_LENGTH(CKNAME) + CHAR_LENGTH(SPCODE) FROM STOCKINFO;|544
pick lists are read with TYPE unquoted|SELECT COUNT(*) FROM ZLTYPE WHERE TYPE = 1;|1
EOF

check_values "$t" UNICODE_FSS <<EOF
Chinese text reads back over a UNICODE_FSS connection|SELECT CKNOTE FROM ZLCKINFO WHERE CKNAME = '澄岚一号仓';|东莞·松山湖「测试」
EOF

# Duplicate keys: table | column list | one row's values (inserted twice).
while IFS='|' read -r table cols vals; do
    [ -z "$table" ] && continue
    err=$(run "$t" "INSERT INTO $table ($cols) VALUES ($vals); INSERT INTO $table ($cols) VALUES ($vals);" 2>&1)
    if grep -q 'violation of PRIMARY or UNIQUE KEY constraint' <<<"$err"; then
        pass "duplicate $table ($cols) refused with a key violation"
    else
        fail "duplicate $table ($cols) not refused: $err"
    fi
done <<EOF
ZLCKINFO|CKNAME|'总仓'
ZLEMPLOYEE|EMPCODE, EMPNAME|'E00001', '张三'
ZLSPINFO|SPCODE|'S00001'
ZLCUSTOM|CUSCODE|'K00001'
BUSBILL|BILLCODE|'RK.20240305-00001'
BUSBILL_2|BILLCODE, SH|'RK.20240305-00001', 1
DBBILL|BILLCODE|'DB.20240305-00001'
DBBILL_2|BILLCODE, SH|'DB.20240305-00001', 1
PDBILL|BILLCODE|'PD.20240305-00001'
PDBILL_2|BILLCODE, SH|'PD.20240305-00001', 1
STOCKINFO|CKNAME, SPCODE|'总仓', 'S00001'
ZLUSERINFO|USERCODE|'E00001'
ZLUSERMODULE|USERCODE, MAINKEY|'E00001', 201
REPORTS|REPORTNAME|'出库单'
EOF

# --------------------------------------------------------------------------------------------
# 5. Seed rows (checked on the freshly built template).
# --------------------------------------------------------------------------------------------
menu="mmSysSet mmOperMan mmBackup mmRest mmSQL mmClean mmSpInfo mmCustom mmEmp mmCkInfo mmColor mmPinPai
mmSpKG mmDW mmMoneyType mmOutType mmInType mmCKJH mmSXCH mmCKPD mmCKDB mmViewStock mmJXCSUM mmJXCDetail
mmInOutDetailByUnit mmSXCHDetail mmCKJHDetail mmKCPDDetail mmCKDBDetail mmCKCount mmXSCount mmYs mmYf
mmSpLR mmBillLR mmDaySaleReport mmMonthSaleReport mmYearSaleReport mmkhsum mmEmpSum"
# Module names the windows pass when they apply rights (compared without regard to case).
windows="mmSpInfo mmCustom mmEmp mmCkInfo mmSXCH mmCKJH mmCKDB mmCKPD mmViewStock mmSXCHDetail mmCKJHDetail
mmCKDBDetail mmKCPDDetail mmJXCDetail mmInOutDetailByUnit mmJXCSUM mmDaySaleReport mmMonthSaleReport
mmYearSaleReport mmXSCount mmCKCount mmkhSum mmEmpSum mmBillLR mmSpLR mmYS mmYF"
missing=""
for m in $menu; do
    n=$(val "$tpl" "SELECT COUNT(*) FROM ZLFUNMODULE WHERE MODULEENNAME = '$m' AND IFFORM = 1;")
    [ "$n" = 1 ] || missing="$missing $m"
done
[ -z "$missing" ] && pass "one IfForm 1 module per granted menu entry" || fail "menu entries without module row:$missing"
missing=""
for m in $windows; do
    n=$(val "$tpl" "SELECT COUNT(*) FROM ZLFUNMODULE WHERE LOWER(MODULEENNAME) = LOWER('$m') AND IFFORM = 1;")
    [ "$n" = 1 ] || missing="$missing $m"
done
[ -z "$missing" ] && pass "every window's rights module resolves to one row" || fail "windows without module row:$missing"
n=$(val "$tpl" "SELECT COUNT(*) FROM ZLFUNMODULE WHERE IFFORM = 1;")
[ "$n" = "$(wc -w <<<"$menu")" ] && pass "no other IfForm 1 rows" || fail "IfForm 1 rows: $n"

# Each case: description | query counting offending rows (or the expected value) | expected.
check_values "$tpl" UTF8 <<'EOF'
administrator: code and name admin, empty password, in use, finds itself at login|SELECT COUNT(*) FROM ZLUSERINFO WHERE USERNAME = 'admin' AND USERPASSWORD = '' AND USESTATE = 1 AND USERCODE = 'admin';|1
administrator is the only operator|SELECT COUNT(*) FROM ZLUSERINFO;|1
every module's parent exists|SELECT COUNT(*) FROM ZLFUNMODULE m WHERE m.UPKEY <> 0 AND NOT EXISTS (SELECT 1 FROM ZLFUNMODULE p WHERE p.MAINKEY = m.UPKEY);|0
parents come before children when read ORDER BY UpKey|SELECT COUNT(*) FROM ZLFUNMODULE m JOIN ZLFUNMODULE p ON p.MAINKEY = m.UPKEY WHERE p.UPKEY >= m.UPKEY;|0
window controls hang under menu entries, not under groups|SELECT COUNT(*) FROM ZLFUNMODULE m JOIN ZLFUNMODULE p ON p.MAINKEY = m.UPKEY WHERE m.IFFORM = 0 AND p.IFFORM <> 1;|0
no control named twice under one window|SELECT COUNT(*) FROM (SELECT UPKEY, LOWER(MODULEENNAME) AS ENNAME FROM ZLFUNMODULE GROUP BY 1, 2 HAVING COUNT(*) > 1);|0
every module has a name and a caption|SELECT COUNT(*) FROM ZLFUNMODULE WHERE COALESCE(TRIM(MODULEENNAME), '') = '' OR COALESCE(TRIM(MODULECHNAME), '') = '';|0
registers govern add, edit, delete, audit, cancel audit, print and export|SELECT COUNT(*) FROM ZLFUNMODULE c JOIN ZLFUNMODULE w ON w.MAINKEY = c.UPKEY WHERE w.MODULEENNAME IN ('mmSXCH', 'mmCKJH', 'mmCKDB', 'mmCKPD') AND c.MODULEENNAME IN ('btnAdd', 'btnMod', 'btnDel', 'btnSH', 'btnNoSh', 'btnPrint', 'btnExcel');|28
administrator holds every module, granted|SELECT (SELECT COUNT(*) FROM ZLFUNMODULE) - COUNT(*), MIN(CANPOP), MAX(CANPOP) FROM ZLUSERMODULE u JOIN ZLFUNMODULE f ON f.MAINKEY = u.MAINKEY AND f.UPKEY = u.UPKEY AND f.MODULEENNAME = u.MODULEENNAME AND f.MODULECHNAME = u.MODULECHNAME AND f.IFFORM = u.IFFORM WHERE u.USERCODE = 'admin';|0 1 1
captions: table and column names in upper case, flag known|SELECT COUNT(*) FROM SYSFIELDINFO WHERE FTABLENAME <> UPPER(FTABLENAME) OR FFIELDNAME <> UPPER(FFIELDNAME) OR FLAG IS NULL OR FLAG NOT IN ('', 'SXCH', 'CKJH', 'KCPD', 'CKDB') OR (FLAG <> '' AND FTABLENAME <> 'BUSBILL') OR COALESCE(TRIM(SHOWNAME), '') = '';|0
captions: no column captioned twice in one grid|SELECT COUNT(*) FROM (SELECT FTABLENAME, FFIELDNAME, FLAG FROM SYSFIELDINFO GROUP BY 1, 2, 3 HAVING COUNT(*) > 1);|0
captions: every row names a real column of the grid's tables|SELECT COUNT(*) FROM SYSFIELDINFO s WHERE s.FFIELDNAME <> 'NOGET' AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS rf WHERE rf.RDB$FIELD_NAME = s.FFIELDNAME AND rf.RDB$RELATION_NAME IN (CASE s.FLAG WHEN 'KCPD' THEN 'PDBILL' WHEN 'CKDB' THEN 'DBBILL' ELSE s.FTABLENAME END, CASE s.FLAG WHEN 'KCPD' THEN 'PDBILL_2' WHEN 'CKDB' THEN 'DBBILL_2' WHEN '' THEN s.FTABLENAME ELSE 'BUSBILL_2' END));|0
captions: main tables covered (products, partners, employees, warehouses, bills)|SELECT COUNT(*) FROM (SELECT DISTINCT FTABLENAME, FLAG FROM SYSFIELDINFO);|10
captions: every user field of products has a name|SELECT COUNT(*) FROM SYSFIELDINFO WHERE FTABLENAME = 'ZLSPINFO' AND FFIELDNAME STARTING WITH 'SPFIELD';|5
captions: outbound says receivable, inbound payable|SELECT MAX(IIF(FLAG = 'SXCH', SHOWNAME, NULL)), MAX(IIF(FLAG = 'CKJH', SHOWNAME, NULL)) FROM SYSFIELDINFO WHERE FTABLENAME = 'BUSBILL' AND FFIELDNAME = 'YSMONEY';|应收金额 应付金额
pick lists: units, settlement, inbound and outbound types present|SELECT COUNT(DISTINCT "TYPE") FROM ZLTYPE WHERE "TYPE" IN (6, 7, 10, 11);|4
pick lists: only known kinds, no blank or repeated entries|SELECT COUNT(*) FROM ZLTYPE t WHERE t."TYPE" NOT IN (1, 2, 3, 6, 7, 10, 11) OR COALESCE(TRIM(t.TYPENAME), '') = '' OR EXISTS (SELECT 1 FROM ZLTYPE u WHERE u."TYPE" = t."TYPE" AND u.TYPENAME = t.TYPENAME AND u.ID <> t.ID);|0
inbound types include purchase receipt, outbound types sales delivery|SELECT COUNT(*) FROM ZLTYPE WHERE ("TYPE" = 10 AND TYPENAME = '采购入库') OR ("TYPE" = 11 AND TYPENAME = '销售出库');|2
no company row, no report templates, no business rows|SELECT (SELECT COUNT(*) FROM ZLCOMPANY) + (SELECT COUNT(*) FROM REPORTS) + (SELECT COUNT(*) FROM BUSBILL) + (SELECT COUNT(*) FROM STOCKINFO) + (SELECT COUNT(*) FROM ZLSPINFO) + (SELECT COUNT(*) FROM TABLE_EX2) FROM RDB$DATABASE;|0
EOF

# --------------------------------------------------------------------------------------------
# 6. Catalogue.
# --------------------------------------------------------------------------------------------
check_values "$c" UTF8 <<EOF
account set row gets an ID, UID stays empty, a 1000-character hash fits|INSERT INTO MUTILDBTABLE (DBNAME, DBPWD, DBDATE, DBNOTE) VALUES ('澄岚贸易', $(long 1000 a), '2024-03-05', '主账套'); SELECT ID, COALESCE(UID, -1), CHAR_LENGTH(DBPWD), DBNAME FROM MUTILDBTABLE;|1 -1 1000 澄岚贸易
cloud rows carry their customer|INSERT INTO ZLCUSTOM (IID, UKEY) VALUES (7, 'key-7'); INSERT INTO MUTILDBTABLE (DBNAME, UID) VALUES ('云账套', 7); SELECT COUNT(*) FROM MUTILDBTABLE m JOIN ZLCUSTOM k ON k.IID = m.UID WHERE k.UKEY = 'key-7';|1
EOF
n=$(val "$cat" "SELECT (SELECT COUNT(*) FROM MUTILDBTABLE) + (SELECT COUNT(*) FROM ZLCUSTOM) FROM RDB\$DATABASE;")
[ "$n" = 0 ] && pass "built catalogue is empty" || fail "built catalogue has $n rows"

echo
if [ "$failures" -eq 0 ]; then
    echo "all checks passed; built $tpl and $cat"
    exit 0
fi
echo "$failures check(s) failed"
exit 1
