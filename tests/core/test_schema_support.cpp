/*
 * Holds the expected schema of an account database as compact text, parses it once into
 * ExpectedTable lists, and lets tests compare that expectation with what a live SQLite or
 * PostgreSQL (QPSQL driver) database really contains. Lookups such as expectedTable,
 * expectedAccountTables and expectedRegistryTable all read the one parsed list kept by all(), and
 * the pointers and references they hand out point into that static data. Declared types map to
 * per-backend column types through one shared integer/fraction/text classification. Catalog
 * readers (columnFacts, indexColumns, userTables) and dumpTables turn a database's structure and
 * rows into plain strings, so two databases on the same backend can be compared as text.
 */
#include "test_schema_support.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace {

// Columns after id, "name type" separated by ';'; a line that starts with blanks continues the
// table above.
const char* kExpected = R"(
jxc_goods: g_sn varchar (32); g_name nvarchar (128); g_jm varchar (32); g_jj numeric(28,8);
    g_sj numeric(28,8); g_sj1 numeric(28,8); g_sj2 numeric(28,8); g_sj3 numeric(28,8);
    g_sj4 numeric(28,8); g_sj5 numeric(28,8); g_lsj numeric(28,8); g_zdkc int; g_tjsp bit;
    g_sccs nvarchar (200); g_bz nvarchar (200); g_kc numeric(28,8); g_zhxs numeric(28,8);
    g_gdcbj bit; dw_name2 nvarchar (64); g_scjj numeric(28,8); g_cbj numeric(28,8); g_cgpl int;
    g_xspl int; g_jgpl int; g_plpl int; g_jy bit; bl int; g_sptm nvarchar (64);
    g_sptm2 nvarchar (64); g_pjjj numeric(28,8); g_zbq varchar (64); g_dzll numeric(28,8);
    g_hyj numeric(28,8); g_tj numeric(28,8); g_tjqx bit; g_ks varchar (32); g_js varchar (32);
    g_dxdz bit; g_updatepos varchar (64); g_iszp bit; g_zpjf numeric(28,8); g_zpck varchar (8);
    g_clxs numeric(28,8); g_yjlx nvarchar (64); g_tym nvarchar (64); g_sy bit; g_tcje numeric(28,8);
    g_bzq numeric(28,8); g_tclb int; g_tclr numeric(28,8); g_tc numeric(28,8); g_tssp bit;
    g_tsjf numeric(28,8); gc_cid int; gc_sn varchar (32); dw_name nvarchar (64);
    gg_name nvarchar (64); color_name nvarchar (64); gg_jm varchar (64); color_jm varchar (64);
    hj_name nvarchar (64); ghs_sn varchar (8)
jxc_goodsclass: gc_sn varchar (32); gc_name nvarchar (64); gc_jm varchar (32); gc_key int;
    gc_pid int; gc_cid int
jxc_goodsdw: g_sn varchar (32); dw_name nvarchar (64); g_sptm varchar (64); g_zhxs numeric(28,8);
    g_jj numeric(28,8); g_sj numeric(28,8); g_sj1 numeric(28,8); g_sj2 numeric(28,8);
    g_sj3 numeric(28,8); g_sj4 numeric(28,8); g_sj5 numeric(28,8); g_lsj numeric(28,8);
    g_scjj numeric(28,8); g_cbj numeric(28,8); g_pjjj numeric(28,8)
jxc_goodstm: g_sn varchar (32); g_tmbz nvarchar (32); g_sptm varchar (64)
jxc_plxx: g_sn varchar (32); pl_gsn varchar (32); pl_sl numeric(28,8); pl_note nvarchar (200);
    a_name nvarchar (32)
jxc_dw: dw_sn varchar (8); dw_name nvarchar (64)
jxc_color: color_sn varchar (8); color_name nvarchar (64); color_jm varchar (64);
    color_date varchar (32); color_click int
jxc_ggxh: gg_sn varchar (8); gg_name nvarchar (64)
jxc_hjxx: hj_sn varchar (8); hj_name nvarchar (64); hj_wz nvarchar (32); hj_flag varchar (1)
jxc_ghsxx: ghs_sn varchar (8); ghs_name nvarchar (128); ghs_jm varchar (128); ghs_lxr nvarchar (32);
    ghs_tele varchar (64); ghs_address nvarchar (128); ghs_note text; ghs_lwje numeric(28,8);
    ghs_default bit; ghs_pl int; ghs_forbid bit; gt_name nvarchar (32); z_name nvarchar (32)
jxc_ghstype: gt_sn varchar (8); gt_name nvarchar (32); gt_default bit
jxc_khxx: kh_sn varchar (8); kh_name nvarchar (128); kh_jm varchar (128); kh_lxr nvarchar (32);
    kh_tele varchar (64); kh_address nvarchar (128); kh_note text; kh_lwje numeric(28,8);
    kh_default bit; kh_pl int; kh_forbid bit; kt_sn varchar (8); kt_name nvarchar (32);
    z_name nvarchar (32)
jxc_khtype: kt_sn varchar (8); kt_name nvarchar (32); kt_default bit
jxc_zone: z_sn varchar (8); z_name nvarchar (32); z_jm varchar (32); z_default bit
jxc_dept: de_sn varchar (8); de_name nvarchar (64)
jxc_khbj: g_sn varchar (32); kh_sn varchar (8); kb_dj numeric(28,8); kb_date varchar (32);
    kb_note nvarchar (32); a_name nvarchar (32)
jxc_jhd: gl_djh varchar (16); ghs_sn varchar (8); ck_sn varchar (8); j_jhrq varchar (32);
    j_yfje numeric(28,8); j_sfje numeric(28,8); u_sn varchar (8); j_note nvarchar (200);
    a_name nvarchar (32); j_status int; j_checker nvarchar (32); j_chkrq varchar (16);
    j_yhje numeric(28,8); j_hkje numeric(28,8); j_th int; gl_djh2 varchar (16); j_jsfs int
jxc_jhsp: gl_djh varchar (16); jh_dj numeric(28,8); jh_sl numeric(28,8); jh_zje numeric(28,8);
    g_sn varchar (32); jh_zsl numeric(28,8); g_zhxs numeric(28,8); id2 int; g_tmbz nvarchar (32);
    dw_name nvarchar (64); g_sptm varchar (64); a_name nvarchar (32); t_ph nvarchar (64);
    t_scrq varchar (16); t_lh nvarchar (32); g_xlh text
jxc_thd: gl_djh varchar (16); ghs_sn varchar (8); ck_sn varchar (8); th_thrq varchar (32);
    th_yfje numeric(28,8); th_sfje numeric(28,8); th_hkje numeric(28,8); u_sn varchar (8);
    th_note nvarchar (200); th_status int; th_checker nvarchar (32); th_chkrq varchar (32);
    th_jsfs int; a_name nvarchar (32); th_qk bit
jxc_thsp: gl_djh varchar (16); g_sn varchar (32); th_dj numeric(28,8); th_sl numeric(28,8);
    th_zje numeric(28,8); a_name nvarchar (32); th_zsl numeric(28,8); g_zhxs numeric(28,8); id2 int;
    g_tmbz nvarchar (32); dw_name nvarchar (64); g_sptm varchar (64); t_ph nvarchar (64);
    t_scrq varchar (16); g_xlh text; gl_djh2 varchar (16)
jxc_lsxsd: gl_djh varchar (16); kh_sn varchar (8); ck_sn varchar (8); ls_xsrq varchar (32);
    ls_yfje numeric(28,8); ls_sfje numeric(28,8); u_sn varchar (8); ls_note nvarchar (200);
    ls_status int; ls_checker nvarchar (32); ls_chkrq varchar (16); ls_zftype varchar (32);
    ls_transactionid varchar (64); ls_jsfs int; a_name nvarchar (32); gl_djh2 nvarchar (16);
    ls_yhje numeric(28,8); ls_hkje numeric(28,8); ls_th int; ls_crk bit; ls_qk bit;
    ls_fdmc varchar (32)
jxc_lsxssp: gl_djh varchar (16); g_sn varchar (32); ls_dj numeric(28,8); ls_sl numeric(28,8);
    ls_zje numeric(28,8); a_name nvarchar (32); ls_dzl numeric(28,8); id2 int;
    ls_zhje numeric(28,8); ls_dhdj numeric(28,8); ls_cbj numeric(28,8); ls_zcb numeric(28,8);
    ls_cbj2 numeric(28,8); ls_zsl numeric(28,8); g_zhxs numeric(28,8); g_tmbz nvarchar (32);
    dw_name nvarchar (64); g_sptm varchar (64); ls_dhbz int; ghs_sn varchar (8);
    gl_djh2 nvarchar (16); t_ph nvarchar (64); t_zp nvarchar (16); t_scrq varchar (16);
    ls_ygmc varchar (64); t_lh nvarchar (32); t_khdh nvarchar (32); g_xlh text
jxc_xsthd: gl_djh varchar (16); kh_sn varchar (8); ck_sn varchar (8); th_xsrq varchar (32);
    th_yfje numeric(28,8); th_sfje numeric(28,8); th_hkje numeric(28,8); u_sn varchar (8);
    th_note nvarchar (200); th_status int; th_checker nvarchar (32); th_chkrq varchar (32);
    th_jsfs int; a_name nvarchar (32); th_qk bit; th_zt varchar (32); th_fdmc varchar (50);
    th_lr numeric(28,8)
jxc_xsthsp: gl_djh varchar (16); g_sn varchar (32); th_dj numeric(28,8); th_sl numeric(28,8);
    th_zje numeric(28,8); a_name nvarchar (32); th_dzl numeric(28,8); th_zhje numeric(28,8);
    th_cbj numeric(28,8); th_zcb numeric(28,8); th_zsl numeric(28,8); g_zhxs numeric(28,8); id2 int;
    g_tmbz nvarchar (32); dw_name nvarchar (64); g_sptm varchar (64); t_ph nvarchar (64);
    t_scrq varchar (16); g_xlh text; gl_djh2 varchar (16)
jxc_scrkd: gl_djh varchar (16); ghs_sn varchar (8); de_sn varchar (8); ck_sn varchar (8);
    sc_rq varchar (32); sc_yfje numeric(28,8); sc_sfje numeric(28,8); sc_status int;
    sc_checker nvarchar (32); sc_chkrq varchar (32); sc_flag int; u_sn varchar (8);
    sc_note nvarchar (200); a_name nvarchar (32); sc_sn2 varchar (16); sc_yhje numeric(28,8)
jxc_scrksp: gl_djh varchar (16); sc_dj numeric(28,8); sc_sl numeric(28,8); sc_zje numeric(28,8);
    sc_flag int; g_sn varchar (32); sc_zsl numeric(28,8); g_zhxs numeric(28,8); id2 int;
    g_tmbz nvarchar (32); dw_name nvarchar (64); g_sptm varchar (64); a_name nvarchar (32);
    t_ph nvarchar (64); t_scrq varchar (16); g_xlh text
jxc_bmlyd: gl_djh varchar (16); ck_sn varchar (8); de_sn varchar (8); ly_rq varchar (32);
    ly_sl numeric(28,8); ly_zje numeric(28,8); ly_checker nvarchar (32); ly_chkrq varchar (32);
    ly_status int; u_sn varchar (8); ly_note nvarchar (200); ly_flag int; a_name nvarchar (32)
jxc_bmlysp: gl_djh varchar (16); g_sn varchar (32); ly_sl numeric(28,8); ly_hhsl numeric(20,6);
    ly_qxsl numeric(28,8); ly_dj numeric(28,8); ly_zje numeric(28,8); ly_flag int; id2 int;
    gl_djh2 nvarchar (16); ly_zsl numeric(28,8); g_zhxs numeric(28,8); g_tmbz nvarchar (32);
    dw_name nvarchar (64); g_sptm varchar (64); a_name nvarchar (32); t_ph nvarchar (64);
    t_scrq varchar (16); g_xlh text
jxc_kcpd: gl_djh varchar (16); pd_sl numeric(28,8); kc_sl numeric(28,8); pd_rq varchar (32);
    pd_status int; pd_note nvarchar (200); pd_checker nvarchar (32); pd_chkrq varchar (32);
    a_name nvarchar (32)
jxc_kcpdsp: gl_djh varchar (16); g_sn varchar (32); pd_sl numeric(28,8); kc_sl numeric(28,8);
    a_name nvarchar (32)
jxc_ysyfk_dj: gl_djh varchar (16); k_rq varchar (32); k_fkfs varchar (32); k_yfje numeric(28,8);
    k_sfje numeric(28,8); k_qcje numeric(28,8); k_yhje numeric(28,8); k_ljje numeric(28,8);
    k_mlje numeric(28,8); k_flag int; k_type varchar (4); k_djlx varchar (4); k_djtxt nvarchar (16);
    gl_djh2 nvarchar (16); k_note nvarchar (200); k_check bit; k_checker nvarchar (32);
    k_chkrq varchar (16); u_sn varchar (8); a_name nvarchar (32); k_ghskh varchar (8)
jxc_goodslist: gl_flag varchar (8); gl_djh varchar (16); gl_kdrq varchar (32); g_sn varchar (32);
    g_name nvarchar (128); g_jm varchar (32); dw_name nvarchar (64); gl_dj numeric(28,8);
    gl_cbj numeric(28,8); gl_zcb numeric(28,8); gl_sl numeric(28,8); gl_dzl numeric(28,8);
    gl_zje numeric(28,8); gl_lr numeric(28,8); gl_qxsl numeric(28,8); gl_kc numeric(28,8);
    gl_pjjj numeric(28,8); gl_kczje numeric(28,8); gl_sqsl numeric(28,8); gl_sqje numeric(28,8);
    gl_checker nvarchar (32); gl_chkrq varchar (32); u_name nvarchar (32); a_name nvarchar (32);
    ck_sn varchar (8); ck_name nvarchar (64); ghs_sn varchar (8); ghs_name nvarchar (128);
    gg_name nvarchar (64); color_name nvarchar (64); gl_sysl numeric(28,8); id2 int;
    gl_djh2 nvarchar (16); gl_fdmc varchar (64); gl_note nvarchar (200); gl_bz nvarchar (64);
    gl_dqkc numeric(28,8); t_ph nvarchar (64); t_zp nvarchar (16); t_scrq varchar (16);
    t_lh nvarchar (32); t_khdh nvarchar (32); g_xlh text
jxc_ysyfk: gl_djh varchar (16); k_rq varchar (32); k_fkfs varchar (32); k_yfje numeric(28,8);
    k_sfje numeric(28,8); k_qcje numeric(28,8); k_yhje numeric(28,8); k_ljje numeric(28,8);
    k_flag int; k_type varchar (4); k_djlx varchar (4); k_djtxt nvarchar (16);
    gl_djh2 nvarchar (16); k_note nvarchar (200); u_sn varchar (8); a_name nvarchar (32);
    k_ghskh varchar (8)
jxc_tempspxf: g_sn varchar (32); ts_dj numeric(28,8); ts_cbj numeric(28,8); ts_zcb numeric(28,8);
    ts_cbj2 numeric(28,8); ts_sl numeric(28,8); id3 int; rid int; ts_zje numeric(28,8);
    a_name nvarchar (32); ts_dzl numeric(28,8); t_jhrq varchar (32); ts_zsl numeric(28,8);
    g_zhxs numeric(28,8); g_tmbz nvarchar (32); dw_name nvarchar (64); g_sptm varchar (64);
    ts_zhdj numeric(28,8); ts_note nvarchar (200); ghs_sn varchar (8); t_ph nvarchar (64);
    t_zp nvarchar (16); t_scrq varchar (16); hy_sn varchar (8); t_lh nvarchar (32);
    t_khdh nvarchar (32); g_xlh text
jxc_jxchz: g_sn varchar (32); hz_txt1 nvarchar (32); hz_txt2 nvarchar (32); id2 int;
    hz_flag varchar (4); hz_kc numeric(28,8); hz_kczje numeric(28,8); hz_rksl numeric(28,8);
    hz_rkzje numeric(28,8); hz_cksl numeric(28,8); hz_ckzje numeric(28,8); hz_glkc numeric(28,8);
    hz_glkczje numeric(28,8); a_name nvarchar (32)
jxc_nj: nj_jsrq varchar (16); nj_year varchar (16); nj_xm nvarchar (32); nj_ds int;
    nj_sl numeric(28,8); nj_je numeric(28,8)
jxc_tm: g_sn varchar (32); tm_sl numeric(28,8)
jxc_txm: tm_code varchar (64); g_sn varchar (32)
jxc_wxfk: gl_djh varchar (16); auth_code varchar (32); out_trade_no varchar (32);
    total_fee numeric(28,8); refund_fee numeric(28,8); mch_create_ip varchar (16);
    service varchar (64); out_refund_no varchar (32); err_code varchar (32); err_msg nvarchar (32);
    refund_id varchar (64); trade_type varchar (32); transaction_id varchar (64);
    out_transaction_id varchar (64); mch_id varchar (32); time_end varchar (32);
    wx_flag varchar (4); wx_time varchar (32); a_name nvarchar (32)
jxc_import: i_fieldid varchar (32); i_fieldname varchar (32); i_tablename varchar (32)
jxc_importchk: i_fieldid varchar (32); i_excelfield varchar (64); i_sele bit; i_image int;
    a_name nvarchar (32)
jxc_importdata: id_exceldata nvarchar (128); id_status nvarchar (64); id_sele bit; id_image int;
    a_name nvarchar (32)
jxc_goodsdwtmp: g_sn varchar (32); dw_name nvarchar (64); g_sptm varchar (64); g_zhxs numeric(28,8);
    g_jj numeric(28,8); g_sj numeric(28,8); g_sj1 numeric(28,8); g_sj2 numeric(28,8);
    g_sj3 numeric(28,8); g_sj4 numeric(28,8); g_sj5 numeric(28,8); g_lsj numeric(28,8);
    g_scjj numeric(28,8); g_cbj numeric(28,8); g_pjjj numeric(28,8); a_name nvarchar (32)
jxc_goodstmp: g_sn varchar (32); g_tmbz nvarchar (32); g_sptm varchar (64); a_name nvarchar (32)
jxc_numeric: nu_zd nvarchar (64); nu_biao nvarchar (64)
jxc_xtcs: cs_cgdj int; cs_xsdj int; cs_xgdj bit; cs_kc bit; cs_ysdh bit; cs_spbh bit; cs_ct bit;
    cs_xt bit; cs_cgyh int; cs_xsyh int; cs_shdj bit; cs_shtc bit; cs_xjyh bit; cs_cbjs int;
    cs_xsws int; cs_zjews bit; cs_jews int; cs_pyjm bit; cs_zjbj bit; cs_ys bit; cs_huojia bit;
    cs_chandi bit; cs_ts varchar (64); cs_hbfh nvarchar (4); cs_tx bit; cs_mryt bit; cs_posfkws int;
    cs_posblur bit; cs_poshooktoday bit; cs_barcode bit; cs_barunique bit; cs_zerocost bit;
    cs_possk bit; cs_xsjgts int; cs_djsh int; cs_employ bit; cs_employts int;
    cs_employdate varchar (20); cs_wxzf bit; cs_mchid varchar (64); cs_key varchar (64); cs_kp bit;
    cs_hs bit; cs_tax numeric(28,8); cs_sms bit; cs_hcj bit; cs_sprk bit; cs_spck bit; cs_lsj bit;
    cs_jhzk bit; cs_zdzk numeric(28,8); cs_cgje int; cs_xsje int; cs_fzdw bit; cs_activate bit;
    cs_activatets int; cs_djrq int; cs_dysx int; cs_cs001 bit; cs_cs002 bit; cs_cs003 bit;
    cs_cs004 int; cs_cs005 int; cs_cs006 int; cs_cs007 bit; cs_cs008 bit; cs_cs009 bit;
    cs_cs010 bit; cs_cs011 bit; cs_cs012 bit; cs_cs013 bit; cs_cs014 bit; cs_cs015 bit;
    cs_cs016 bit; cs_cs017 bit; cs_cs018 bit; cs_cs019 bit; cs_cs020 bit; cs_cs021 bit;
    cs_cs022 bit; cs_cs023 bit; cs_cs024 bit; cs_cs025 bit; cs_cs026 bit; cs_cs027 bit;
    cs_cs028 bit; cs_cs029 bit; cs_cs030 bit; cs_cs031 int; cs_cs032 int; cs_cs033 int;
    cs_bcqdy bit; cs_djzddy bit; cs_djzddysl int; cs_tmzdsc bit; cs_tmscff int; cs_posrq bit;
    cs_gateway varchar (255)
jxc_company: c_sn varchar (8); c_name nvarchar (64); c_jc nvarchar (32); c_lxr nvarchar (32);
    c_tele nvarchar (32); c_address nvarchar (128)
jxc_backup: back_auto bit; back_sj int; back_days int; back_path nvarchar (200); back_exit bit
jxc_email: e_smtp nvarchar (64); e_sqpwd nvarchar (64); e_email nvarchar (64); e_lx int; e_fj1 bit;
    e_fj2 bit; e_fj3 bit; e_fj4 bit; e_fj5 bit; e_fj6 bit; e_fj7 bit; e_fj8 bit; e_fj9 bit;
    e_send bit; e_date varchar (16)
jxc_admin: a_sn varchar (8); a_name nvarchar (32); r_sn varchar (8); a_zreoje numeric(28,8);
    a_pos bit; a_pwd varchar (32); a_jy bit; a_jyt int; a_dbsn varchar (8); a_ip varchar (32);
    a_time varchar (64); a_fdmc varchar (64)
jxc_role: r_sn varchar (8); r_name nvarchar (32); cggl varchar (64); xsgl varchar (64);
    kcgl varchar (64); wlzk varchar (64); tjgl varchar (64); rcgl varchar (64); qtcz varchar (64)
jxc_skin: skin_name varchar (64); a_name nvarchar (32)
jxc_mryt: mr_ts nvarchar (200); mr_state varchar (1); mr_rq varchar (32)
jxc_log: log_time varchar (32); a_name nvarchar (32); log_note nvarchar (200)
jxc_bqjl: bq_txt text; bq_flag varchar (8)
jxc_xtzt: zt_sn varchar (8); zt_name nvarchar (64); zt_default bit; zt_forbid bit;
    zt_dbname varchar (64); zt_dbpwd varchar (64); zt_note nvarchar (200);
    zt_host varchar (255); zt_port int; zt_database varchar (64); zt_user varchar (64)
)";

// Builds the table list from kExpected in text order. Each line that starts without a blank opens
// a new table. Each line that starts with blanks adds more columns to the last table opened. For
// example, "jxc_dw: dw_sn varchar (8); dw_name nvarchar (64)" yields table "jxc_dw" with the
// columns ("dw_sn", "varchar (8)") and ("dw_name", "nvarchar (64)"). The id column is never listed
// here; names() adds it.
QList<ExpectedTable> parseAll()
{
    QList<ExpectedTable> tables;
    for (const QString& line : QString::fromUtf8(kExpected).split(QLatin1Char('\n'))) {
        // The raw string starts and ends with a line break, so its first and last pieces are empty
        // and are dropped here, together with any blank line.
        if (line.trimmed().isEmpty())
            continue;
        QString rest = line;
        // A continuation line keeps all of its text in rest. A header line keeps only the text
        // after the colon, so both kinds reach the same column loop below.
        if (!line.startsWith(QLatin1Char(' '))) {
            const int colon = line.indexOf(QLatin1Char(':'));
            tables.append({line.left(colon), {}});
            rest = line.mid(colon + 1);
        }
        // Trailing ';' separators and the blanks around each entry are dropped, so an empty piece
        // adds no column.
        for (const QString& item : rest.split(QLatin1Char(';'))) {
            const QString t = item.trimmed();
            if (t.isEmpty())
                continue;
            // Only the first blank splits name from type. Types such as "varchar (32)" keep their
            // inner blank, and that spelling is the exact form typeClass tests for.
            const int blank = t.indexOf(QLatin1Char(' '));
            tables.last().columns.append({t.left(blank), t.mid(blank + 1)});
        }
    }
    return tables;
}

// Parses kExpected once, on first use. The list is never changed after that, so the pointers
// expectedTable returns stay valid for the rest of the run.
const QList<ExpectedTable>& all()
{
    static const QList<ExpectedTable> t = parseAll();
    return t;
}

// Creation order of a new account database.
const char* kOrder =
    "jxc_skin jxc_goodsclass jxc_goods jxc_color jxc_dw jxc_ggxh jxc_ghsxx jxc_import jxc_importchk jxc_importdata "
    "jxc_ghstype jxc_zone jxc_khxx jxc_khtype jxc_admin jxc_company jxc_goodslist jxc_jhsp jxc_jhd jxc_tempspxf "
    "jxc_wxfk jxc_thd jxc_thsp jxc_log jxc_lsxssp jxc_lsxsd jxc_xsthsp jxc_xsthd jxc_backup jxc_nj jxc_role jxc_mryt "
    "jxc_xtcs jxc_dept jxc_ysyfk jxc_plxx jxc_hjxx jxc_scrkd jxc_scrksp jxc_bmlyd jxc_bmlysp jxc_kcpd jxc_kcpdsp "
    "jxc_jxchz jxc_khbj jxc_txm jxc_tm jxc_email jxc_numeric jxc_ysyfk_dj jxc_goodstm jxc_goodsdw jxc_goodsdwtmp "
    "jxc_goodstmp jxc_bqjl";

} // namespace

// Gives the full column order of a table: "id" first, then the columns in the order kExpected
// lists them. For jxc_tm this is id, g_sn, tm_sl.
QStringList ExpectedTable::names() const
{
    QStringList l{QStringLiteral("id")};
    for (const auto& c : columns)
        l << c.first;
    return l;
}

// Searches the list linearly by exact, case-sensitive name. It returns a pointer into the static
// list, or nullptr when no table has that name.
const ExpectedTable* expectedTable(const QString& name)
{
    for (const ExpectedTable& t : all()) {
        if (t.name == name)
            return &t;
    }
    return nullptr;
}

// Gives the account tables in kOrder's creation order, not in kExpected's order. The list is built
// once, from copies of the parsed tables. jxc_xtzt is not in kOrder; it is reached only through
// expectedRegistryTable.
const QList<ExpectedTable>& expectedAccountTables()
{
    static const QList<ExpectedTable> ordered = [] {
        QList<ExpectedTable> l;
        // kOrder names are separated by exactly one blank. Each name is dereferenced straight
        // away, so every name in kOrder must also head a table in kExpected.
        for (const QString& n : QString::fromLatin1(kOrder).split(QLatin1Char(' ')))
            l << *expectedTable(n);
        return l;
    }();
    return ordered;
}

const ExpectedTable& expectedRegistryTable()
{
    // The registry table is described in the same kExpected text but is kept apart from the
    // account table order.
    return *expectedTable(QStringLiteral("jxc_xtzt"));
}

namespace {

// The declared type's class: 0 integer, 1 number with a fraction, 2 text, -1 unknown.
int typeClass(const QString& declaredType)
{
    // "Counter" is handled here although kExpected never uses it. int and bit both count as
    // integers, so a bit column is expected to be stored as a whole number.
    if (declaredType == QLatin1String("Counter") || declaredType == QLatin1String("int") || declaredType == QLatin1String("bit"))
        return 0;
    // Every numeric(p,s) counts as a number with a fraction, whatever its scale. Both
    // numeric(28,8) and numeric(20,6) give class 1.
    if (declaredType.startsWith(QLatin1String("numeric(")))
        return 1;
    // The prefixes include the blank before "(" because kExpected writes "varchar (32)". Numeric
    // is matched with no blank, as in "numeric(28,8)".
    if (declaredType.startsWith(QLatin1String("varchar (")) || declaredType.startsWith(QLatin1String("nvarchar ("))
        || declaredType == QLatin1String("text"))
        return 2;
    return -1;
}

// Turns a declared type into one of the three backend names by its class. An unknown type comes
// back as "?" followed by the declared text, for example "?money". No backend name starts with
// "?", so such a type can never equal a real column type in a comparison.
QString typeOfClass(const QString& declaredType, const char* const (&names)[3])
{
    const int c = typeClass(declaredType);
    return c < 0 ? QStringLiteral("?") + declaredType : QString::fromLatin1(names[c]);
}

} // namespace

// SQLite names for the three classes. numeric(28,8) maps to REAL and bit maps to INTEGER.
QString expectedSqliteType(const QString& declaredType)
{
    static const char* const names[3] = {"INTEGER", "REAL", "TEXT"};
    return typeOfClass(declaredType, names);
}

// PostgreSQL names for the three classes. Integers are expected as bigint and fractions as double
// precision, not numeric.
QString expectedServerType(const QString& declaredType)
{
    static const char* const names[3] = {"bigint", "double precision", "text"};
    return typeOfClass(declaredType, names);
}

// Picks the server mapping only for the QPSQL driver. Any other driver name gets the SQLite
// mapping.
QString expectedColumnType(const QString& declaredType, const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QPSQL") ? expectedServerType(declaredType) : expectedSqliteType(declaredType);
}

namespace {

bool onServer(const QSqlDatabase& db)
{
    return db.driverName() == QLatin1String("QPSQL");
}

// Prepares sql, binds args in order to its positional "?" markers, and executes it. Results of
// prepare and exec are not checked, so when either fails the caller simply gets a query whose
// next() yields no rows.
QSqlQuery bound(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& a : args)
        q.addBindValue(a);
    q.exec();
    return q;
}

} // namespace

QList<ColumnFacts> columnFacts(const QSqlDatabase& db, const QString& table)
{
    QList<ColumnFacts> out;
    if (!onServer(db)) {
        QSqlQuery create = bound(db, QStringLiteral("select sql from sqlite_master where name=?"), {table});
        const bool autoincrement = create.next() && create.value(0).toString().contains(QStringLiteral("AUTOINCREMENT"));
        // notnull is quoted because it is an SQL keyword. pk is the column's 1-based place in the
        // primary key, or 0 when the column is not part of it.
        QSqlQuery q = bound(db, QStringLiteral("select name,type,\"notnull\",dflt_value,pk from pragma_table_info(?)"), {table});
        while (q.next()) {
            ColumnFacts c;
            c.name = q.value(0).toString();
            c.type = q.value(1).toString();
            c.notNull = q.value(2).toInt() != 0;
            c.hasDefault = !q.value(3).isNull();
            c.key = q.value(4).toInt() != 0;
            // The AUTOINCREMENT test covers the whole statement, so when it is found, every key
            // column of that table is marked as a counter.
            c.counter = c.key && autoincrement;
            out << c;
        }
        return out;
    }
    // Finds the primary-key columns by matching each attribute number against the index's indkey
    // array. The parameter is cast to text before ::regclass because a bare placeholder cannot be
    // cast to regclass. The name is resolved through the search path.
    QSqlQuery keys = bound(db, QStringLiteral("select a.attname from pg_index i join pg_attribute a on a.attrelid=i.indrelid "
                                              "and a.attnum=any(i.indkey) where i.indrelid=cast(? as text)::regclass and i.indisprimary"),
                           {table});
    QStringList keyColumns;
    while (keys.next())
        keyColumns << keys.value(0).toString();
    // Only the current schema is searched, so a table of the same name in another schema is not
    // mixed in.
    QSqlQuery q = bound(db, QStringLiteral("select column_name,data_type,is_nullable,column_default,is_identity,identity_generation "
                                           "from information_schema.columns where table_schema=current_schema() and table_name=? "
                                           "order by ordinal_position"),
                        {table});
    while (q.next()) {
        ColumnFacts c;
        c.name = q.value(0).toString();
        c.type = q.value(1).toString();
        // information_schema reports is_nullable as the strings "YES" and "NO", not as a boolean.
        c.notNull = q.value(2).toString() == QLatin1String("NO");
        c.hasDefault = !q.value(3).isNull();
        c.key = keyColumns.contains(c.name);
        // Only an identity column made GENERATED BY DEFAULT counts as a counter. A GENERATED
        // ALWAYS identity, or a column filled from a nextval default, is not a counter, although
        // the latter still shows hasDefault.
        c.counter = q.value(4).toString() == QLatin1String("YES") && q.value(5).toString() == QLatin1String("BY DEFAULT");
        out << c;
    }
    return out;
}

// Gives one string for each index that is not the primary key: its column names in key order,
// joined by ",". For example, an index on (g_sn, dw_name) gives "g_sn,dw_name".
QStringList indexColumns(const QSqlDatabase& db, const QString& table)
{
    QStringList found;
    if (onServer(db)) {
        // WITH ORDINALITY numbers the indkey entries, so the ORDER BY keeps each index's column
        // order instead of the join's order.
        QSqlQuery q = bound(db, QStringLiteral("select array_to_string(array(select a.attname from unnest(i.indkey) with ordinality "
                                               "k(n,o) join pg_attribute a on a.attrelid=i.indrelid and a.attnum=k.n order by k.o),',') "
                                               "from pg_index i where i.indrelid=cast(? as text)::regclass and not i.indisprimary"),
                            {table});
        while (q.next())
            found << q.value(0).toString();
        return found;
    }
    // origin 'pk' is the automatic primary-key index. Indexes from UNIQUE constraints (origin 'u')
    // and from CREATE INDEX (origin 'c') are both kept.
    QSqlQuery il = bound(db, QStringLiteral("select name from pragma_index_list(?) where origin<>'pk'"), {table});
    while (il.next()) {
        // The index name from the outer row is bound straight in. seqno orders the columns as they
        // are declared in the index.
        QSqlQuery ii = bound(db, QStringLiteral("select name from pragma_index_info(?) order by seqno"), {il.value(0)});
        QStringList cols;
        while (ii.next())
            cols << ii.value(0).toString();
        found << cols.join(QLatin1Char(','));
    }
    return found;
}

// Tags each value with its kind, so 1 as an integer, as a double and as text give "int:1",
// "double:1" and "text:1". A storage change therefore shows up in a dump even when the printed
// value is the same. Null gives the untagged word NULL.
QString typedCell(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    // Signed and unsigned integers of every width share the "int:" tag, so a switch between 32-bit
    // and 64-bit storage is not reported as a difference.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QStringLiteral("int:") + v.toString();
    case QMetaType::Double:
        return QStringLiteral("double:") + v.toString();
    case QMetaType::QString:
        return QStringLiteral("text:") + v.toString();
    default:
        // Any other type is tagged with its Qt type name, for example a QByteArray value gets the
        // prefix "QByteArray:".
        return QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString();
    }
}

// Lists the user tables sorted by name. On the server these are the base tables of the current
// schema, so views are left out. On SQLite they are the sqlite_master tables whose names do not
// start with sqlite_, which leaves out internal tables such as sqlite_sequence.
QStringList userTables(const QSqlDatabase& db)
{
    QStringList l;
    QSqlQuery q(db);
    q.exec(onServer(db) ? QStringLiteral("select table_name from information_schema.tables where table_schema=current_schema() "
                                         "and table_type='BASE TABLE' order by table_name")
                        : QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name"));
    while (q.next())
        l << q.value(0).toString();
    return l;
}

// Renders a whole database as text, keyed by table name, and adds a "(schema)" entry for the other
// objects. QMap sorts its keys, and "(" sorts before letters, so "(schema)" comes first when the
// map is iterated. skip holds "table.column" names whose values are left out of every row line.
QMap<QString, QString> dumpTables(const QSqlDatabase& db, const QSet<QString>& skip)
{
    QMap<QString, QString> out;
    {
        // indexes, views and triggers too
        QSqlQuery m(db);
        // The server branch shapes pg_indexes, pg_views and pg_trigger into the same four columns
        // as sqlite_master (type, name, tbl_name, sql), so both backends yield lines of the form
        // "type|name|table|definition". Internal triggers, such as those behind foreign keys, are
        // left out.
        m.exec(onServer(db)
                   ? QStringLiteral("select * from (select 'index' as type,indexname as name,tablename as tbl_name,indexdef as sql "
                                    "from pg_indexes where schemaname=current_schema() union all select 'view',viewname,viewname,"
                                    "definition from pg_views where schemaname=current_schema() union all select 'trigger',tgname,"
                                    "tgrelid::regclass::text,pg_get_triggerdef(oid) from pg_trigger where not tgisinternal) s "
                                    "order by name")
                   : QStringLiteral("select type,name,tbl_name,sql from sqlite_master where type<>'table' order by name"));
        QString text;
        while (m.next())
            text += QStringList{m.value(0).toString(), m.value(1).toString(), m.value(2).toString(), m.value(3).toString()}.join(QLatin1Char('|'))
                    + QLatin1Char('\n');
        out.insert(QStringLiteral("(schema)"), text);
    }
    // Each table's text starts with a structure header and then has one line per row.
    for (const QString& t : userTables(db)) {
        QString text;
        // The server has no stored CREATE text, so its header is built from columnFacts as "name
        // type[ counter];" for each column, with a line break at the end. SQLite instead uses the
        // exact CREATE statement it stored.
        if (onServer(db)) {
            for (const ColumnFacts& c : columnFacts(db, t))
                text += c.name + QLatin1Char(' ') + c.type + (c.counter ? QStringLiteral(" counter") : QString()) + QLatin1Char(';');
            text += QLatin1Char('\n');
        } else {
            QSqlQuery s(db);
            s.prepare(QStringLiteral("select sql from sqlite_master where name=?"));
            s.addBindValue(t);
            s.exec();
            if (s.next())
                text += s.value(0).toString() + QLatin1Char('\n');
        }
        QSqlQuery q(db);
        // Rows are sorted by id so that two dumps line up row by row. This needs an id column in
        // every user table. If the select fails, the table's text keeps only its header.
        q.exec(QStringLiteral("select * from %1 order by id").arg(t));
        while (q.next()) {
            const QSqlRecord r = q.record();
            QStringList cells;
            for (int i = 0; i < r.count(); ++i) {
                // A skipped column is dropped from the row's line, not written as an empty value.
                // If every column of a row is skipped, the row still adds an empty line.
                if (skip.contains(t + QLatin1Char('.') + r.fieldName(i)))
                    continue;
                const QVariant v = r.value(i);
                cells << r.fieldName(i) + QLatin1Char('=') + typedCell(v);
            }
            // Cells are written as "column=kind:value" and joined by "|", for example
            // "id=int:1|g_sn=text:A01|tm_sl=double:2.5".
            text += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
        out.insert(t, text);
    }
    return out;
}
